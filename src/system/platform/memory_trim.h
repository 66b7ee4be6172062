#pragma once

// Gives the system back the memory the heap holds but no longer uses, after a burst of work (the
// start's replies and pages, a connect's configuration) has freed what it made. Takes a few
// milliseconds; nothing is moved, only free pages returned.
namespace MemoryTrim {
void releaseFreeMemory();
}
