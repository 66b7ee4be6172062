#pragma once

class QProcess;

// Asks a child process (the core) to end.
namespace ProcessEnd {
// Linux: SIGTERM, so the core can take its routes and tunnel device down. Windows: the core is a
// console program with no window, and QProcess::terminate only posts WM_CLOSE to a process's
// windows, which such a program never reads: it is sent Ctrl+Break (CTRL_BREAK_EVENT to its
// process group, CoreLaunch), which Go's runtime turns into an interrupt, as SIGTERM on Linux;
// killed at once only where the event cannot be sent. The caller kills a core that does not end
// within its grace.
void askToEnd(QProcess &process);
} // namespace ProcessEnd
