/*
 * Runs one program as a child process, logs its output and signals when it ends without being
 * asked to. run starts it and resumes once the start is decided; watchExit then begins to listen
 * for its end. stop, exit, terminate and kill first mark the end as requested, which keeps
 * onFinished silent. The log belongs to no single manager: all instances write to one bounded
 * buffer, read through the static functions.
 */
#include "util/process_manager.h"

#include <QDateTime>
#include <QProcessEnvironment>

#include <coroutine>
#include <stdexcept>
#include <utility>

#include "platform/process_end.h"
#include "util/core_log.h"

namespace {

constexpr qsizetype kMaxLogs = 2000;

// Entry i of the list has the number firstNumber + i. Removing entries raises firstNumber, so a
// number keeps meaning the same entry and a reader can tell which ones are new.
struct LogBuffer
{
  QStringList entries;
  quint64 firstNumber = 0; // of entries.first()
};

LogBuffer &buffer()
{
  // Created on first use and shared until the program ends.
  static LogBuffer log;
  return log;
}

// Resumes the awaiting coroutine once the process has started or has failed to start. QCoro's
// waitForStarted notices a failure only when its timeout runs out.
class Started
{
public:
  explicit Started(QProcess *process) : _process(process) {}

  // A start that has already succeeded or failed needs no wait; suspending then could miss a
  // signal that has already been sent.
  bool await_ready() const { return _process->state() != QProcess::Starting; }

  void await_suspend(std::coroutine_handle<> awaiting)
  {
    // Both connections go before the coroutine resumes: it may end this awaiter.
    auto resume = [this, awaiting] {
      QObject::disconnect(_startedConnection);
      QObject::disconnect(_failedConnection);
      awaiting.resume();
    };
    _startedConnection = QObject::connect(_process, &QProcess::started, resume);
    _failedConnection = QObject::connect(_process, &QProcess::errorOccurred, [resume](QProcess::ProcessError error) {
      // Other process errors do not decide the start, so they leave the coroutine waiting.
      if (error == QProcess::FailedToStart) resume();
    });
  }

  // The awaited value is true only if the process is running at this moment.
  bool await_resume() const { return _process->state() == QProcess::Running; }

private:
  QProcess *_process;
  QMetaObject::Connection _startedConnection;
  QMetaObject::Connection _failedConnection;
};

// The core writes these when another VPN holds the tunnel device or its routes.
bool mentionsOtherVpn(const QString &chunk)
{
  // The match is case-sensitive and looks for either word anywhere in the chunk.
  return chunk.contains(QLatin1String("busy")) || chunk.contains(QLatin1String("file exists"));
}

} // namespace

ProcessManager::ProcessManager(QString executable, QStringList arguments, QObject *parent)
    : QObject(parent), _executable(std::move(executable)), _arguments(std::move(arguments))
{}

// Throws if the program cannot be started, after logging the reason. _process is then still set,
// so isRunning answers false from its state.
QCoro::Task<> ProcessManager::run()
{
  _addLog(QStringLiteral("Starting process: ") + _executable + QLatin1Char(' ') + _arguments.join(QLatin1Char(' ')));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // insert replaces a value inherited from the system environment.
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));

  _process = new QProcess(this);
  _process->setProcessEnvironment(environment);
  // Subscribed before the start, so that no early output is missed.
  _stderrSubscription = connect(_process, &QProcess::readyReadStandardError, this, &ProcessManager::readStandardError);
  _stdoutSubscription = connect(_process, &QProcess::readyReadStandardOutput, this, &ProcessManager::readStandardOutput);
  _process->start(_executable, _arguments);
  if (!co_await Started(_process)) {
    const QString error = _process->errorString();
    _addLog(QStringLiteral("Process failed to start: ") + error);
    qCWarning(lcCore).noquote() << "the core" << _executable << "cannot be started:" << error;
    throw std::runtime_error("the core cannot be started: " + error.toStdString());
  }
  _started = true;
}

void ProcessManager::watchExit()
{
  // Needs run to have created the process; a second call adds no second connection. An end before
  // this call is not reported.
  if (!_process || _exitSubscription) return;
  _exitSubscription = connect(_process, &QProcess::finished, this, &ProcessManager::onFinished);
}

// Asks the process to end and completes without waiting for it. The output is disconnected first,
// so whatever the process writes while closing stays out of the log.
QCoro::Task<> ProcessManager::stop()
{
  _addLog(QStringLiteral("Process stopping"));
  disconnect(_stderrSubscription);
  disconnect(_stdoutSubscription);
  exit();
  co_return;
}

void ProcessManager::exit()
{
  _addLog(QStringLiteral("Process exit called"));
  terminate();
}

void ProcessManager::terminate()
{
  // Set before the request, so the end that follows is not taken for an unexpected one. Nothing
  // here resets it.
  _endRequested = true;
  if (_process) ProcessEnd::askToEnd(*_process);
}

void ProcessManager::kill()
{
  _endRequested = true;
  // Also while it is still starting: a start that overtakes this one must not leave it running.
  if (_process) _process->kill();
}

bool ProcessManager::isRunning() const
{
  return _process && _process->state() == QProcess::Running;
}

void ProcessManager::releaseWhenEnded()
{
  // Deleting this object deletes its child _process too, and a QProcess destroyed while running
  // kills its program. Waiting for finished lets the program end in its own time.
  if (!_process || _process->state() == QProcess::NotRunning)
    deleteLater();
  else
    connect(_process, &QProcess::finished, this, &QObject::deleteLater);
}

void ProcessManager::readStandardError()
{
  // A chunk is whatever has arrived so far, so one log entry can hold several lines or part of
  // one.
  const QString chunk = _stderrDecoder.decode(_process->readAllStandardError());
  if (chunk.isEmpty()) return;
  _addLog(QStringLiteral("[STDERR] ") + chunk);
  if (mentionsOtherVpn(chunk)) Q_EMIT otherVpnInTheWay();
}

void ProcessManager::readStandardOutput()
{
  const QString chunk = _stdoutDecoder.decode(_process->readAllStandardOutput());
  if (!chunk.isEmpty()) _addLog(QStringLiteral("[STDOUT] ") + chunk);
}

void ProcessManager::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
  // A requested end is neither logged nor signalled here.
  if (_endRequested) return;
  const QString entry = exitStatus == QProcess::CrashExit ? QStringLiteral("Process ended by signal %1").arg(exitCode)
                                                          : QStringLiteral("Process exited with code %1").arg(exitCode);
  _addLog(entry);
  qCWarning(lcCore).noquote() << "the core ended by itself:" << entry;
  Q_EMIT endedUnexpectedly();
}

void ProcessManager::_addLog(const QString &message)
{
  LogBuffer &log = buffer();
  log.entries.append(QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                     QStringLiteral("] ") + message);
  // One entry is added per call, so removing one is enough to keep the limit. After 2001 entries
  // the list holds 2000 and firstNumber is 1.
  if (log.entries.size() > kMaxLogs) {
    log.entries.removeFirst();
    ++log.firstNumber;
  }
}

QStringList ProcessManager::getLogs()
{
  // The returned list is a copy; later entries do not appear in it.
  return buffer().entries;
}

void ProcessManager::clearLogs()
{
  LogBuffer &log = buffer();
  // The count is added before the list is emptied. With firstNumber 1 and 2000 entries it becomes
  // 2001, the number the next entry gets, so numbering never restarts.
  log.firstNumber += quint64(log.entries.size());
  log.entries.clear();
}

quint64 ProcessManager::firstLogNumber()
{
  return buffer().firstNumber;
}
