#pragma once

#include <QObject>

// Turns the process's interrupt (SIGINT on Linux, Ctrl+C or console close on Windows)
// into a signal on the event loop.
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
  void interrupted();

private:
  void *_impl = nullptr;
};
