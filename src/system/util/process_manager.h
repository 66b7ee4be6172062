#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/core_launch.h"

class CoreLogBuffer;

// One run of the core executable: starts it with the core's environment, turns its output into
// entries of the core control's log as it arrives, and ends it.
class ProcessManager : public QObject
{
  Q_OBJECT

public:
  // log receives the run's entries (shared: a replaced core's manager may outlive its owner).
  ProcessManager(QString executable, QStringList arguments, std::shared_ptr<CoreLogBuffer> log, QObject *parent = nullptr);
  // The folder the process starts in; the client's own current folder when not set.
  void setWorkingFolder(const QString &folder) { _workingFolder = folder; }

  // Starts the process and reads its output. Throws std::runtime_error when it cannot be started.
  QCoro::Task<> run();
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
  void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
  // Splits a stream's text into whole lines (pending keeps a line cut across chunks) and reads
  // each for the start: the core's started line, or its failure for another VPN.
  void readLines(QString &pending, const QString &chunk, bool errorStream);
  void readLine(const QString &line, bool errorStream);
  bool starting() const;

  void _addLog(const QString &message);

  std::shared_ptr<CoreLogBuffer> _log;
  QProcess *_process = nullptr;
  CoreLaunch _launch; // ties the core to the client while this manager lives (until the core has ended)
  QString _executable;
  QStringList _arguments;
  QString _workingFolder;
  QMetaObject::Connection _stderrSubscription;
  QMetaObject::Connection _stdoutSubscription;
  QMetaObject::Connection _exitSubscription;
  // Stateful: a character split between two chunks is decoded whole with the second.
  QStringDecoder _stderrDecoder{QStringDecoder::Utf8};
  QStringDecoder _stdoutDecoder{QStringDecoder::Utf8};
  bool _started = false;
  bool _endRequested = false;
  bool _startReported = false;  // the core said it started
  bool _otherVpnReported = false;
  QElapsedTimer _sinceStart;
  QString _stderrPending;
  QString _stdoutPending;
};
