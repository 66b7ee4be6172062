#include "core/process_manager.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <coroutine>
#include <stdexcept>
#include <utility>

#include "core/core_log_buffer.h"
#include "core/local_core_process.h"
#include "platform/core_log.h"

namespace {

// How long the core may take to take its routes and device down when asked to end.
constexpr std::chrono::milliseconds kStopGrace{2000};
// A line longer than this is no start line of the core's: it is read as it stands.
constexpr qsizetype kMaxPendingLine = 64 * 1024;

// Resumes the awaiting coroutine once the process has started or has failed to start.
class Started
{
public:
  explicit Started(CoreProcess *process) : _process(process) {}

  bool await_ready() const { return _process->state() != CoreProcess::State::starting; }

  void await_suspend(std::coroutine_handle<> awaiting)
  {
    // Both connections go before the coroutine resumes: it may end this awaiter.
    auto resume = [this, awaiting] {
      QObject::disconnect(_startedConnection);
      QObject::disconnect(_failedConnection);
      awaiting.resume();
    };
    _startedConnection = QObject::connect(_process, &CoreProcess::started, resume);
    _failedConnection = QObject::connect(_process, &CoreProcess::failedToStart, [this, resume](const QString &why) {
      _why = why;
      resume();
    });
  }

  // The failure, or an empty text once it runs.
  QString await_resume() const
  {
    if (_process->state() == CoreProcess::State::running) return QString();
    return _why.isEmpty() ? QStringLiteral("it ended as it started") : _why;
  }

private:
  CoreProcess *_process;
  QString _why;
  QMetaObject::Connection _startedConnection;
  QMetaObject::Connection _failedConnection;
};

// Resumes the awaiting coroutine once the process has ended, or after a time.
class Ended
{
public:
  Ended(CoreProcess *process, std::chrono::milliseconds limit) : _process(process), _limit(limit) {}

  bool await_ready() const { return _process->state() == CoreProcess::State::notRunning; }

  void await_suspend(std::coroutine_handle<> awaiting)
  {
    _timer = std::make_shared<QTimer>();
    auto resume = [this, awaiting] {
      QObject::disconnect(_endedConnection);
      _timer->stop();
      awaiting.resume();
    };
    _endedConnection = QObject::connect(_process, &CoreProcess::finished, resume);
    _timer->setSingleShot(true);
    QObject::connect(_timer.get(), &QTimer::timeout, resume);
    _timer->start(_limit);
  }

  // Whether it has ended.
  bool await_resume() const { return _process->state() == CoreProcess::State::notRunning; }

private:
  CoreProcess *_process;
  std::chrono::milliseconds _limit;
  std::shared_ptr<QTimer> _timer;
  QMetaObject::Connection _endedConnection;
};

// "FATAL[0000] ...", "ERROR[0003] ...", or with the core's timestamps
// "+0800 2024-05-01 09:03:07 ERROR [1234 0ms] ...": the core's most severe levels.
bool isFailureLine(const QString &line)
{
  static const QRegularExpression level(
      QStringLiteral("^(?:[+-]\\d{4} \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)? )?(?:FATAL|ERROR)[\\[ ]"));
  return level.match(line).hasMatch();
}

// The level word at the start of a line, after the core's own time when its configuration asks
// for one ("+0800 2024-05-01 09:03:07 INFO ...") and before its seconds counter ("INFO[0003] ").
const QString kLinePrefix = QStringLiteral("^(?:[+-]\\d{4} \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)? )?");

// The core's own "sing-box started (0.12s)", printed once its inbounds run: the whole line, so
// that no inbound's "tcp server started at ..." and no logged name passes for it.
bool isStartedLine(const QString &line)
{
  static const QRegularExpression started(kLinePrefix +
                                          QStringLiteral("INFO(?:\\[\\d+\\])? [A-Za-z0-9_.-]+ started \\(\\d+(?:\\.\\d+)?s\\)\\s*$"));
  return started.match(line).hasMatch();
}

// "FATAL[0000] create service: ...": the message of the core's fatal line, empty for another line.
QString fatalMessage(const QString &line)
{
  static const QRegularExpression fatal(kLinePrefix + QStringLiteral("FATAL(?:\\[\\d+\\])? (.*)$"));
  const QRegularExpressionMatch match = fatal.match(line);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The core warns once a remote rule set has kept its start waiting for ten seconds; it waits on
// without a limit.
bool isRuleSetStall(const QString &line)
{
  return line.contains(QLatin1String("initialize rule-set take too much time"));
}

// Another VPN holds the tunnel device or its routes.
bool mentionsOtherVpn(const QString &line)
{
  return line.contains(QLatin1String("busy")) || line.contains(QLatin1String("file exists"));
}

// The core colours its levels when it thinks it writes to a terminal.
QString withoutColour(QString line)
{
  static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
  return line.remove(colour);
}

} // namespace

ProcessManager::ProcessManager(std::unique_ptr<CoreProcess> process, std::shared_ptr<CoreLogBuffer> log, QObject *parent)
    : QObject(parent), _log(std::move(log)), _process(process.release())
{
  _process->setParent(this);
  _startSettled.start();
}

ProcessManager::ProcessManager(QString executable, QStringList arguments, std::shared_ptr<CoreLogBuffer> log, QObject *parent)
    : ProcessManager(std::make_unique<LocalCoreProcess>(std::move(executable), std::move(arguments)), std::move(log), parent)
{}

ProcessManager::~ProcessManager()
{
  // Whoever waits for the start is not left waiting.
  settleStart(StartOutcome::ended);
}

void ProcessManager::settleStart(StartOutcome outcome)
{
  if (_startOutcome != StartOutcome::pending) return;
  _startOutcome = outcome;
  if (outcome == StartOutcome::ended) _startFailure = _fatalLine;
  if (_startTimer) _startTimer->stop();
  _startSettled.finish();
}

QCoro::Task<> ProcessManager::run()
{
  _addLog(QStringLiteral("Starting process: ") + _process->description());
  // Subscribed before the start, so that no early output is missed.
  _stderrSubscription = connect(_process, &CoreProcess::readyReadStandardError, this, &ProcessManager::readStandardError);
  _stdoutSubscription = connect(_process, &CoreProcess::readyReadStandardOutput, this, &ProcessManager::readStandardOutput);
  _process->start();
  if (const QString error = co_await Started(_process); !error.isEmpty()) {
    _fatalLine = error;
    settleStart(StartOutcome::ended);
    _addLog(QStringLiteral("Process failed to start: ") + error);
    qCWarning(lcCore).noquote() << "the core" << _process->description() << "cannot be started:" << error;
    throw std::runtime_error("the core cannot be started: " + error.toStdString());
  }
  _started = true;
  // The last line of a core that ends at once may come without its line break.
  connect(_process, &CoreProcess::finished, this, [this](int exitCode, bool crashed) {
    if (!_stderrPending.isEmpty()) readLine(std::exchange(_stderrPending, QString()), true);
    if (_fatalLine.isEmpty())
      _fatalLine = crashed ? QStringLiteral("ended by signal %1").arg(exitCode) : QStringLiteral("exit code %1").arg(exitCode);
    settleStart(StartOutcome::ended);
  });
  _startTimer = new QTimer(this);
  _startTimer->setSingleShot(true);
  connect(_startTimer, &QTimer::timeout, this, [this] {
    _addLog(QStringLiteral("The core did not say it started within %1 s").arg(_startLimit.count() / 1000.0));
    settleStart(StartOutcome::timedOut);
  });
  _startTimer->start(_startLimit);
}

void ProcessManager::watchExit()
{
  if (_exitSubscription) return;
  _exitSubscription = connect(_process, &CoreProcess::finished, this, &ProcessManager::onFinished);
}

QCoro::Task<> ProcessManager::stop()
{
  _addLog(QStringLiteral("Process stopping"));
  disconnect(_stderrSubscription);
  disconnect(_stdoutSubscription);
  exit();
  if (co_await Ended(_process, kStopGrace)) co_return;
  _addLog(QStringLiteral("Process did not end within %1 ms; killing it").arg(kStopGrace.count()));
  qCWarning(lcCore) << "the core did not end within" << kStopGrace.count() << "ms of being asked: killing it";
  _process->kill();
  co_await Ended(_process, kStopGrace);
}

void ProcessManager::exit()
{
  _addLog(QStringLiteral("Process exit called"));
  terminate();
}

void ProcessManager::terminate()
{
  _endRequested = true;
  _process->askToEnd();
}

void ProcessManager::kill()
{
  _endRequested = true;
  // Also while it is still starting: a start that overtakes this one must not leave it running.
  _process->kill();
}

bool ProcessManager::isRunning() const
{
  return _process->state() == CoreProcess::State::running;
}

void ProcessManager::releaseWhenEnded()
{
  // (A core that never started has nothing to end.)
  if (_process->state() == CoreProcess::State::notRunning)
    deleteLater();
  else
    connect(_process, &CoreProcess::finished, this, &QObject::deleteLater);
}

void ProcessManager::readStandardError()
{
  const QString chunk = _stderrDecoder.decode(_process->readAllStandardError());
  if (chunk.isEmpty()) return;
  // The core colours its levels even into a pipe; the log shows the words.
  _addLog(QStringLiteral("[STDERR] ") + withoutColour(chunk));
  readLines(_stderrPending, chunk, true);
}

void ProcessManager::readStandardOutput()
{
  const QString chunk = _stdoutDecoder.decode(_process->readAllStandardOutput());
  if (chunk.isEmpty()) return;
  _addLog(QStringLiteral("[STDOUT] ") + withoutColour(chunk));
  readLines(_stdoutPending, chunk, false);
}

bool ProcessManager::starting() const
{
  return !_startReported && !_otherVpnReported && _startOutcome == StartOutcome::pending;
}

void ProcessManager::readLines(QString &pending, const QString &chunk, bool errorStream)
{
  // After the start nothing is read any more: the lines are log entries alone.
  if (!starting()) {
    pending.clear();
    return;
  }
  pending += chunk;
  qsizetype begin = 0;
  for (qsizetype end; (end = pending.indexOf(QLatin1Char('\n'), begin)) >= 0; begin = end + 1)
    readLine(pending.mid(begin, end - begin), errorStream);
  pending.remove(0, begin);
  if (pending.size() > kMaxPendingLine) readLine(std::exchange(pending, QString()), errorStream);
}

void ProcessManager::readLine(const QString &rawLine, bool errorStream)
{
  if (!starting()) return;
  const QString line = withoutColour(rawLine);
  if (isStartedLine(line)) {
    _startReported = true;
    settleStart(StartOutcome::started);
    return;
  }
  if (const QString fatal = fatalMessage(line); !fatal.isEmpty()) _fatalLine = fatal;
  if (isRuleSetStall(line)) {
    settleStart(StartOutcome::ruleSetsStalled);
    return;
  }
  if (errorStream && isFailureLine(line) && mentionsOtherVpn(line)) {
    _otherVpnReported = true; // one toast and one stop, however many lines say so
    Q_EMIT otherVpnInTheWay();
  }
}

void ProcessManager::onFinished(int exitCode, bool crashed)
{
  if (_endRequested) return;
  const QString entry =
      crashed ? QStringLiteral("Process ended by signal %1").arg(exitCode) : QStringLiteral("Process exited with code %1").arg(exitCode);
  _addLog(entry);
  qCWarning(lcCore).noquote() << "the core ended by itself:" << entry;
  Q_EMIT endedUnexpectedly();
}

void ProcessManager::_addLog(const QString &message)
{
  _log->add(message);
}
