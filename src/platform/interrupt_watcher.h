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

Q_SIGNALS:
  void interrupted();

private:
  void *_impl = nullptr;
};
