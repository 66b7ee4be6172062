#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// One run of the core, however it runs: a child process of the client's (LocalCoreProcess), or
// one that the tunnel service runs for it (platform/core_service.h). The core control reads its
// output and its end through this alone.
class CoreProcess : public QObject
{
  Q_OBJECT
public:
  enum class State { notRunning, starting, running };

  using QObject::QObject;

  // Starts it: started() or failedToStart() follows.
  virtual void start() = 0;
  virtual State state() const = 0;
  // Asks it to end, so that it takes its routes and tunnel device down; finished() follows.
  virtual void askToEnd() = 0;
  // Ends it at once (a start under way too).
  virtual void kill() = 0;
  virtual QByteArray readAllStandardError() = 0;
  virtual QByteArray readAllStandardOutput() = 0;
  // What runs, for the log ("/usr/lib/velka/velka_core run -c ...", "the tunnel service").
  virtual QString description() const = 0;

Q_SIGNALS:
  void started();
  void failedToStart(const QString &why);
  void readyReadStandardError();
  void readyReadStandardOutput();
  void finished(int exitCode, bool crashed);
};
