#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/core_process.h"

class CoreLogBuffer;
class QTimer;

// One run of the core executable: starts it with the core's environment, turns its output into
// entries of the core control's log as it arrives, and ends it.
class ProcessManager : public QObject
{
  Q_OBJECT

public:
  // How the core's start ended, as its output and its end tell.
  enum class StartOutcome {
    pending,         // still starting
    started,         // it printed its started line ("sing-box started (0.11s)")
    ended,           // it ended first: its FATAL line says why (startFailure())
    timedOut,        // no word within the start limit
    ruleSetsStalled, // it waits on a remote rule set whose server never answers
  };

  // log receives the run's entries (shared: a replaced core's manager may outlive its owner).
  ProcessManager(std::unique_ptr<CoreProcess> process, std::shared_ptr<CoreLogBuffer> log, QObject *parent = nullptr);
  // The core as a child process (LocalCoreProcess), started in the client's current folder.
  ProcessManager(QString executable, QStringList arguments, std::shared_ptr<CoreLogBuffer> log, QObject *parent = nullptr);
  ~ProcessManager() override;

  // Starts the process and reads its output. Throws std::runtime_error when it cannot be started.
  QCoro::Task<> run();
  // How long the core may take to say it started, from run() on (15 s unless set before run()).
  void setStartLimit(std::chrono::milliseconds limit) { _startLimit = limit; }
  // Finishes once the start has an outcome: the core said it started, ended, stalled or gave no
  // word in time. The core is left as it is: the owner ends one that did not start.
  QFuture<void> startSettled() const { return _startSettled.future(); }
  StartOutcome startOutcome() const { return _startOutcome; }
  // Why the core ended during its start: its FATAL line without the level and time
  // ("start service: initialize rule-set[0]: ..."), else how it ended ("exit code 1"); empty
  // unless the outcome is ended.
  QString startFailure() const { return _startFailure; }
  // From now on an end that nobody asked for is logged and reported by endedUnexpectedly().
  void watchExit();
  // Stops reading the output, then exit(); waits for the end (2 s), then kills the process and
  // waits for that end too.
  QCoro::Task<> stop();
  // Ends the process (SIGTERM) if it has been started.
  void exit();
  // SIGTERM and SIGKILL without a log entry; either counts as an end that was asked for.
  void terminate();
  void kill();
  bool isStarted() const { return _started; }
  // Whether the process runs now (started and not ended).
  bool isRunning() const;
  // Deletes this manager once its process has ended, at once if it has.
  void releaseWhenEnded();

Q_SIGNALS:
  void endedUnexpectedly();
  // While starting, the core wrote a FATAL or ERROR line that says "busy" or "file exists" on its
  // error output: another VPN holds the tunnel device or its routes. The owner tells the user
  // and stops the core. Once the core has said it started (or after its first seconds) its
  // lines are only log entries: it logs every connection, and a site may be named "busy...".
  void otherVpnInTheWay();

private:
  void readStandardError();
  void readStandardOutput();
  void onFinished(int exitCode, bool crashed);
  // Splits a stream's text into whole lines (pending keeps a line cut across chunks) and reads
  // each for the start: the core's started line, or its failure for another VPN.
  void readLines(QString &pending, const QString &chunk, bool errorStream);
  void readLine(const QString &line, bool errorStream);
  bool starting() const;
  void settleStart(StartOutcome outcome);

  void _addLog(const QString &message);

  std::shared_ptr<CoreLogBuffer> _log;
  CoreProcess *_process; // a child of this manager
  QMetaObject::Connection _stderrSubscription;
  QMetaObject::Connection _stdoutSubscription;
  QMetaObject::Connection _exitSubscription;
  // Stateful: a character split between two chunks is decoded whole with the second.
  QStringDecoder _stderrDecoder{QStringDecoder::Utf8};
  QStringDecoder _stdoutDecoder{QStringDecoder::Utf8};
  QPromise<void> _startSettled;
  StartOutcome _startOutcome = StartOutcome::pending;
  QString _startFailure;
  QString _fatalLine; // the last FATAL line of the start
  std::chrono::milliseconds _startLimit{15000};
  QTimer *_startTimer = nullptr;
  bool _started = false;
  bool _endRequested = false;
  bool _startReported = false; // the core said it started
  bool _otherVpnReported = false;
  QString _stderrPending;
  QString _stdoutPending;
};
