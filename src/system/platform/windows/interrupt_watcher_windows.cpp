#include "platform/interrupt_watcher.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <windows.h>

namespace {
QPointer<InterruptWatcher> g_watcher;
// Set once the client has stopped the core (or the watcher ends); a close event waits for it.
HANDLE g_stopped = nullptr;
// The system gives a console close event about 5 s before it ends the process itself.
constexpr DWORD kStopWaitMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD type)
{
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  // Runs on a thread of its own: hand the event to the UI thread.
  if (InterruptWatcher *w = g_watcher.data()) QMetaObject::invokeMethod(w, "interrupted", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("sigint")));
  // After a close event the process ends as soon as this handler returns: the queued stop
  // would never run and the core would keep the tunnel up. Wait for it, bounded.
  if (type == CTRL_CLOSE_EVENT && g_stopped) WaitForSingleObject(g_stopped, kStopWaitMs);
  return TRUE;
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent) {}

InterruptWatcher::~InterruptWatcher()
{
  if (g_stopped) SetEvent(g_stopped);
  if (_impl) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

bool InterruptWatcher::start()
{
  g_watcher = this;
  if (!g_stopped) g_stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) return false;
  _impl = this;
  return true;
}

void InterruptWatcher::stopCompleted()
{
  if (g_stopped) SetEvent(g_stopped);
}
