#include "platform/memory_trim.h"

// Windows' heap decommits large free ranges by itself (its decommit threshold), so there is
// nothing to give back by hand; trimming the working set instead would only have the pages
// read back in.
void MemoryTrim::releaseFreeMemory() {}
