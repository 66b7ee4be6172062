#pragma once

class QProcess;

// Asks a child process (the core) to end.
namespace ProcessEnd {
// Linux: SIGTERM, so the core can take its routes and tunnel device down. Windows: the core
// is a console program with no window, and QProcess::terminate only posts WM_CLOSE to a
// process's windows and main thread, which such a program never reads: it is ended with
// QProcess::kill (TerminateProcess), as the only way that works there.
void askToEnd(QProcess &process);
} // namespace ProcessEnd
