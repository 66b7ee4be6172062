#pragma once

#include <QObject>

// Turns the requests to end the process into a signal on the event loop: SIGINT, SIGTERM and
// SIGHUP on Linux (Ctrl+C, kill, a session manager, a log-out), Ctrl+C, Ctrl+Break and a console
// close on Windows.
class InterruptWatcher : public QObject
{
  Q_OBJECT
public:
  explicit InterruptWatcher(QObject *parent = nullptr);
  ~InterruptWatcher() override;

  // Installs the handler; returns false if it could not be installed.
  bool start();
  // The client has stopped what must not outlive it. On Windows the system ends the process
  // as soon as the console handler returns, so a close event waits (bounded) for this call or
  // the watcher's end; elsewhere it does nothing.
  void stopCompleted();

Q_SIGNALS:
  // name: "sigint", "sigterm" or "sighup" (Windows: always "sigint").
  void interrupted(const QString &name);

private:
  void *_impl = nullptr;
};
