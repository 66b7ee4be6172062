#include "platform/process_end.h"

#include <QProcess>

#include <windows.h>

#include "platform/core_log.h"

namespace {

// Sends CTRL_BREAK_EVENT to the process group the core leads (CoreLaunch starts it as one, with
// CREATE_NEW_PROCESS_GROUP). A console event reaches the processes of a console only from a
// process attached to that console. The client, a GUI program, has none: it attaches to the
// core's for the moment it takes, ignoring Ctrl+C meanwhile (the event goes to the core's group
// alone, so the client's own handler does not see it). A process that has a console of its own
// (a console program, such as a test) and does not share it with the core leaves it for that
// moment and goes back to its parent's. Yields the error of the step that failed; 0 once sent.
DWORD sendBreak(DWORD pid)
{
  // The core shares this process's console.
  if (GetConsoleWindow() && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid)) return 0;
  bool hadConsole = false;
  if (!AttachConsole(pid)) {
    if (GetLastError() != ERROR_ACCESS_DENIED) return GetLastError();
    hadConsole = true;
    FreeConsole();
    if (!AttachConsole(pid)) {
      const DWORD error = GetLastError();
      AttachConsole(ATTACH_PARENT_PROCESS);
      return error;
    }
  }
  SetConsoleCtrlHandler(nullptr, TRUE);
  const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid);
  const DWORD error = sent ? 0 : GetLastError();
  FreeConsole();
  SetConsoleCtrlHandler(nullptr, FALSE);
  if (hadConsole) AttachConsole(ATTACH_PARENT_PROCESS);
  return error;
}

} // namespace

void ProcessEnd::askToEnd(QProcess &process)
{
  if (process.state() == QProcess::NotRunning) return;
  // terminate() would post WM_CLOSE, which a console core never reads. Ctrl+Break is what a
  // console program takes as a request to end (Go's runtime, the core's, turns it into an
  // interrupt): the core takes its routes, tunnel device and proxy down. The caller kills it
  // after a grace if it does not end.
  const DWORD error = sendBreak(DWORD(process.processId()));
  if (error == 0) return;
  qCWarning(lcCore) << "the core could not be asked to end (Ctrl+Break), error" << error << ": it is killed";
  process.kill();
}
