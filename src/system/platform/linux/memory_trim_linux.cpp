#include "platform/memory_trim.h"

#include <malloc.h>

// glibc keeps freed memory in its arenas for the next allocation, and returns only the free top
// of the main arena by itself: the free pages between live blocks, and every thread's arena,
// stay resident until malloc_trim.
void MemoryTrim::releaseFreeMemory()
{
  malloc_trim(0);
}
