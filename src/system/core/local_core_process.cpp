#include "core/local_core_process.h"

#include <QProcessEnvironment>

#include "platform/process_end.h"

LocalCoreProcess::LocalCoreProcess(QString executable, QStringList arguments, QString workingFolder, QObject *parent)
    : CoreProcess(parent), _process(new QProcess(this)), _executable(std::move(executable)), _arguments(std::move(arguments))
{
  _process->setProcessEnvironment(coreEnvironment());
  if (!workingFolder.isEmpty()) _process->setWorkingDirectory(workingFolder);
  connect(_process, &QProcess::readyReadStandardError, this, &CoreProcess::readyReadStandardError);
  connect(_process, &QProcess::readyReadStandardOutput, this, &CoreProcess::readyReadStandardOutput);
  connect(_process, &QProcess::started, this, [this] {
    _launch.adopt(*_process);
    Q_EMIT started();
  });
  connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Q_EMIT failedToStart(_process->errorString());
  });
  connect(_process, &QProcess::finished, this,
          [this](int exitCode, QProcess::ExitStatus status) { Q_EMIT finished(exitCode, status == QProcess::CrashExit); });
}

QProcessEnvironment LocalCoreProcess::coreEnvironment()
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));
  return environment;
}

void LocalCoreProcess::start()
{
  _launch.prepare(*_process);
  _process->start(_executable, _arguments);
}

CoreProcess::State LocalCoreProcess::state() const
{
  switch (_process->state()) {
  case QProcess::Starting:
    return State::starting;
  case QProcess::Running:
    return State::running;
  default:
    return State::notRunning;
  }
}

void LocalCoreProcess::askToEnd()
{
  ProcessEnd::askToEnd(*_process);
}

void LocalCoreProcess::kill()
{
  _process->kill();
}

QString LocalCoreProcess::description() const
{
  return _executable + QLatin1Char(' ') + _arguments.join(QLatin1Char(' '));
}
