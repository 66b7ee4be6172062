#include "tunnel_service.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "caller_check.h"
#include "platform/linux/tunnel_bus.h"
#include "util/core_config_check.h"
#include "util/local_core_process.h"
#include "velka_build_config.h"

Q_LOGGING_CATEGORY(lcService, "velka.service")

namespace {

// A line's configuration is a few kilobytes; the bus would carry far more.
constexpr qsizetype kMostConfiguration = 4 * 1024 * 1024;
constexpr int kStopGraceMs = 2000;

} // namespace

TunnelService::TunnelService(QDBusConnection bus, CallerCheck &callers, Setup setup, QObject *parent)
    : QObject(parent), _bus(std::move(bus)), _callers(callers), _setup(std::move(setup)),
      _ownerWatch(new QDBusServiceWatcher(QString(), _bus, QDBusServiceWatcher::WatchForUnregistration, this)), _killTimer(new QTimer(this))
{
  _killTimer->setSingleShot(true);
  connect(_killTimer, &QTimer::timeout, this, [this] {
    if (!_core) return;
    qCWarning(lcService) << "the core did not end within" << kStopGraceMs << "ms of being asked: killing it";
    _core->kill();
  });
  // The client that started the core left the bus (it ended, crashed or was killed): the tunnel
  // goes with it.
  connect(_ownerWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &name) {
    if (name != _owner || !_core) return;
    qCInfo(lcService).noquote() << "the client" << name << "left the bus: ending its core";
    stopCore({});
  });
}

TunnelService::~TunnelService()
{
  if (_core && _core->state() != QProcess::NotRunning) {
    _core->kill();
    _core->waitForFinished(kStopGraceMs);
  }
}

void TunnelService::Start(const QString &configuration, const QDBusMessage &message)
{
  message.setDelayedReply(true);
  if (configuration.size() > kMostConfiguration) {
    _reply(message, TunnelBus::refused, QStringLiteral("the tunnel's configuration is refused: it is larger than 4 MB"));
    return;
  }
  QPointer<TunnelService> self(this);
  _authorizing.insert(message.service());
  _callers.check(message.service(), [self, configuration, message](bool allowed, const QString &why) {
    if (!self) return;
    self->_authorizing.remove(message.service());
    // Stopped while polkit was asked: nothing starts.
    if (self->_stoppedWhileAuthorizing.remove(message.service())) {
      self->_reply(message, TunnelBus::failed, QStringLiteral("the start was stopped before the core started"));
      return;
    }
    if (!allowed) {
      qCWarning(lcService).noquote() << "refused a start from" << message.service() << ":" << why;
      self->_reply(message, TunnelBus::notAuthorized, why);
      return;
    }
    self->_start(configuration, message);
  });
}

void TunnelService::_start(const QString &configuration, const QDBusMessage &message)
{
  const QString caller = message.service();
  if ((_core || _starting) && caller != _owner) {
    _reply(message, TunnelBus::busy, QStringLiteral("the tunnel is in use by another session"));
    return;
  }
  if (_starting) {
    _reply(message, TunnelBus::busy, QStringLiteral("a start is already under way"));
    return;
  }
  QByteArray checked;
  try {
    const CoreConfigCheck::Policy policy{.ruleSetFolder = _setup.ruleSetFolder, .coreSetsSystemProxy = false};
    checked = QByteArray::fromStdString(CoreConfigCheck::checked(configuration.toUtf8(), policy).dump(2));
  } catch (const CoreConfigRefused &e) {
    qCWarning(lcService).noquote() << "refused a configuration from" << caller << ":" << e.what();
    _reply(message, TunnelBus::refused, QString::fromUtf8(e.what()));
    return;
  }
  _starting = true;
  _stopWanted = false;
  _owner = caller;
  // A new start from the same client replaces its core.
  QPointer<TunnelService> self(this);
  stopCore([self, checked, message] {
    if (self) self->_launch(checked, message);
  });
}

void TunnelService::_launch(const QByteArray &configuration, const QDBusMessage &message)
{
  const auto fail = [this, &message](const QString &why) {
    _starting = false;
    _owner.clear();
    qCWarning(lcService).noquote() << why;
    _reply(message, TunnelBus::failed, why);
  };
  // The folder and the file are the service's alone: nobody else may swap the configuration
  // between its check and the core's start.
  QDir folder(_setup.stateFolder);
  if (!folder.mkpath(QStringLiteral(".")) ||
      !QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return fail(QStringLiteral("the service's folder cannot be made: ") + folder.path());
  const QString path = folder.filePath(QStringLiteral("config.json"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(configuration) != configuration.size() || !file.commit())
    return fail(QStringLiteral("the configuration cannot be written: ") + file.errorString());

  _core = new QProcess(this);
  ++_run;
  _core->setProcessEnvironment(LocalCoreProcess::coreEnvironment());
  _core->setWorkingDirectory(folder.path());
  connect(_core, &QProcess::readyReadStandardError, this,
          [this] { _send(QStringLiteral("Output"), {_run, QStringLiteral("stderr"), _core->readAllStandardError()}); });
  connect(_core, &QProcess::readyReadStandardOutput, this,
          [this] { _send(QStringLiteral("Output"), {_run, QStringLiteral("stdout"), _core->readAllStandardOutput()}); });
  connect(_core, &QProcess::started, this, [this, message] {
    _starting = false;
    _ownerWatch->setWatchedServices({_owner});
    qCInfo(lcService).noquote() << "the core runs for" << _owner << "( process" << _core->processId() << ")";
    _bus.send(message.createReply(QVariant::fromValue(_run)));
    // The client may have left, or asked to stop, while its start was under way.
    if (_stopWanted || !_bus.interface()->isServiceRegistered(_owner)) stopCore({});
  });
  connect(_core, &QProcess::errorOccurred, this, [this, message](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || !_core) return;
    const QString why = QStringLiteral("the core cannot be started: ") + _core->errorString();
    _core->deleteLater();
    _core = nullptr;
    _starting = false;
    _owner.clear();
    qCWarning(lcService).noquote() << why;
    _reply(message, TunnelBus::failed, why);
  });
  connect(_core, &QProcess::finished, this, &TunnelService::_onFinished);
  _core->start(_setup.core, {QStringLiteral("run"), QStringLiteral("-c"), path, QStringLiteral("-D"), folder.path()});
}

void TunnelService::_onFinished(int exitCode, QProcess::ExitStatus status)
{
  // What the core wrote last comes before its end.
  if (const QByteArray rest = _core->readAllStandardError(); !rest.isEmpty()) _send(QStringLiteral("Output"), {_run, QStringLiteral("stderr"), rest});
  if (const QByteArray rest = _core->readAllStandardOutput(); !rest.isEmpty()) _send(QStringLiteral("Output"), {_run, QStringLiteral("stdout"), rest});
  _send(QStringLiteral("Ended"), {_run, exitCode, status == QProcess::CrashExit});
  qCInfo(lcService).noquote() << "the core of" << _owner << "ended:" << (status == QProcess::CrashExit ? "by signal" : "exit code") << exitCode;
  _killTimer->stop();
  _core->deleteLater();
  _core = nullptr;
  if (!_starting) {
    _owner.clear();
    _ownerWatch->setWatchedServices({});
  }
  for (auto &done : std::exchange(_whenEnded, {}))
    if (done) done();
}

void TunnelService::stopCore(std::function<void()> done)
{
  if (!_core || _core->state() == QProcess::NotRunning) {
    if (done) done();
    return;
  }
  _whenEnded << std::move(done);
  if (_killTimer->isActive()) return;
  // The core takes its routes and its tunnel device down on SIGTERM.
  _core->terminate();
  _killTimer->start(kStopGraceMs);
}

void TunnelService::Stop(const QDBusMessage &message)
{
  message.setDelayedReply(true);
  if (_authorizing.contains(message.service())) _stoppedWhileAuthorizing.insert(message.service());
  if (!_core && !_starting) {
    _reply(message);
    return;
  }
  if (message.service() != _owner) {
    _reply(message, TunnelBus::notAuthorized, QStringLiteral("the tunnel belongs to another session"));
    return;
  }
  if (_starting) {
    // The core ends as soon as it has started.
    _stopWanted = true;
    _reply(message);
    return;
  }
  QPointer<TunnelService> self(this);
  stopCore([self, message] {
    if (self) self->_reply(message);
  });
}

QString TunnelService::State(const QDBusMessage &message)
{
  if (!_core && !_starting) return QStringLiteral("idle");
  return message.service() == _owner ? QStringLiteral("running") : QStringLiteral("busy");
}

QString TunnelService::Version()
{
  return QString::fromLatin1(BuildConfig::version);
}

void TunnelService::_send(const QString &signal, const QVariantList &arguments)
{
  if (_owner.isEmpty()) return;
  // The core's output names the sites the user visits: it goes to the client that started it alone.
  QDBusMessage message = QDBusMessage::createTargetedSignal(_owner, TunnelBus::path, TunnelBus::interface, signal);
  message.setArguments(arguments);
  _bus.send(message);
}

void TunnelService::_reply(const QDBusMessage &message, const QString &error, const QString &why)
{
  _bus.send(error.isEmpty() ? message.createReply() : message.createErrorReply(error, why));
}
