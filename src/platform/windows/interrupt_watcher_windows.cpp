#include "platform/interrupt_watcher.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {
QPointer<InterruptWatcher> g_watcher;

BOOL WINAPI onConsoleEvent(DWORD type)
{
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  // Runs on a thread of its own: hand the event to the UI thread.
  if (InterruptWatcher *w = g_watcher.data()) QMetaObject::invokeMethod(w, "interrupted", Qt::QueuedConnection);
  return TRUE;
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent) {}

InterruptWatcher::~InterruptWatcher()
{
  if (_impl) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

bool InterruptWatcher::start()
{
  g_watcher = this;
  if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) return false;
  _impl = this;
  return true;
}
