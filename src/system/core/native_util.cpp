#include "core/native_util.h"
#include "common/precise_sleep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <qcoro/qcorofuture.h>

#include "common/detached_task.h"
#include "common/paths.h"
#include "core/core_config.h"
#include "core/core_log_buffer.h"
#include "core/core_start_error.h"
#include "core/core_status_stream.h"
#include "core/crash_recovery.h"
#include "core/local_core_process.h"
#include "core/process_manager.h"
#include "core/proxy_guard.h"
#include "platform/app_dirs.h"
#include "platform/core_log.h"
#include "platform/core_privilege.h"
#include "platform/core_service.h"
#include "platform/process_killer.h"
#include "platform/system_proxy.h"
#include "platform/velka_core_name.h"
#include "state/exit_app.h"
#include "state/prefs_store.h"
#include "velka_build_config.h"

namespace {

QString cacheDir()
{
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

// "2.4.1" and "2.4.1-beta.2+7" give "2.4".
QString versionFolder(const QString &version)
{
  static const QRegularExpression semver(
      QStringLiteral("^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)"
                     "(?:-[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
  const QRegularExpressionMatch match = semver.match(version);
  if (!match.hasMatch()) throw std::runtime_error("the client version " + version.toStdString() + " is not a semantic version");
  return match.captured(1) + QLatin1Char('.') + match.captured(2);
}

void writeConfiguration(const QString &path, const QByteArray &configuration)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Readable by the user only: the configuration carries the line's credentials. The mode is set
  // again for a file that an earlier version created with the default one.
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly) ||
      file.write(configuration) != configuration.size() || !file.flush()) {
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
  }
}

// A core that another start replaces: killed at once; its manager goes with the process.
void abandon(ProcessManager *manager)
{
  manager->kill();
  manager->releaseWhenEnded();
}

} // namespace

NativeUtil::NativeUtil(std::shared_ptr<CoreLogBuffer> log, QObject *parent)
    : QObject(parent), _stream(new CoreStatusStream(this)), _log(log ? std::move(log) : std::make_shared<CoreLogBuffer>())
{}

NativeUtil::~NativeUtil()
{
  if (ProcessManager *manager = std::exchange(_current, nullptr)) {
    qCWarning(lcCore) << "the core control ends with its core running: the core is killed";
    abandon(manager);
  }
}

QCoro::Task<> NativeUtil::startVPN(QByteArray configuration)
{
  QPointer<NativeUtil> self(this);
  const quint64 generation = ++_generation;
  // However the start ends, the marker says whether a core of ours runs.
  const auto marker = qScopeGuard([self] {
    if (self) self->_syncCoreMarker();
  });
  releaseCurrentCore();
  // Blocks the event loop on purpose: no copy of the core may be left when the new one starts.
  ProcessKiller::killStrayCopies(coreExecutable());
  co_await preciseSleep(_startPause);
  // A stop or a newer start during the pause: this start is over before it began.
  if (!self || generation != _generation) co_return;
  co_await ProxyGuard::remember(CoreConfig::systemProxyPort(configuration));
  if (!self || generation != _generation) co_return;
  // No core of ours runs unless a newer start has one: the state stays disconnected (it was not
  // published otherwise during the start), and the proxy setting is the user's again.
  auto noCore = [this] {
    if (_current) return;
    _lastStatus = CoreStatus::disconnected;
    runDetached(lcCore, "putting the user's proxy back", putBackProxy());
  };
  // The tunnel service where it is there; else the core is a child of the client's, which works
  // where the client or the core's file holds the privilege (a development run).
  const bool viaService = CoreService::available();
  if (viaService) qCInfo(lcCore) << "the tunnel service runs the core";
  qsizetype retries = 0;
  const qsizetype mostRetries = CoreConfig::remoteRuleSets(configuration).size();
  for (;;) {
    const std::optional<CoreConfig::Controller> controller = CoreConfig::controller(configuration);
    const QStringList remoteSets = CoreConfig::remoteRuleSets(configuration);
    ProcessManager *manager = nullptr;
    std::optional<std::string> failure;
    try {
      manager = co_await _start(configuration, viaService);
    } catch (const std::exception &e) {
      failure = e.what();
    }
    if (!self) throw std::runtime_error("the core control ended during the start");
    if (failure) {
      noCore();
      throw std::runtime_error(*failure);
    }
    // A stop or a newer start during the start: that one sets the state.
    if (_current != manager) co_return;

    // Connected is what the core says: its started line. It may end first (a configuration it
    // refuses, a rule set it cannot read or download), or say nothing in time.
    QPointer<ProcessManager> watched(manager);
    co_await manager->startSettled();
    if (!self) throw std::runtime_error("the core control ended during the start");
    if (generation != _generation || !watched || _current != manager) co_return;
    ProcessManager::StartOutcome outcome = manager->startOutcome();
    if (outcome == ProcessManager::StartOutcome::started && !manager->isRunning()) outcome = ProcessManager::StartOutcome::ended;
    if (outcome == ProcessManager::StartOutcome::started) {
      manager->watchExit();
      _controller = controller;
      if (const int port = CoreConfig::systemProxyPort(configuration); viaService && port > 0) {
        co_await SystemProxy::point(port);
        if (!self) throw std::runtime_error("the core control ended during the start");
        if (generation != _generation || _current != manager) co_return;
      }
      _setStatus(CoreStatus::connected);
      co_return;
    }

    // A remote rule set that could not be had (its host out of reach, a refusal, a server that
    // never answers): the line starts again without it, and the next connect asks for it again.
    QStringList unavailable;
    if (outcome == ProcessManager::StartOutcome::ruleSetsStalled) {
      unavailable = remoteSets;
    } else if (outcome == ProcessManager::StartOutcome::ended) {
      const QString tag = CoreConfig::failedRemoteRuleSet(manager->startFailure());
      if (!tag.isEmpty() && remoteSets.contains(tag)) unavailable << tag;
    }
    const QString reason = manager->startFailure();
    // This start owns the core from here: a stop or a newer start has none to end.
    _current = nullptr;
    if (outcome != ProcessManager::StartOutcome::ended || manager->isRunning()) {
      // A core that was given up must not live on.
      co_await manager->stop();
    }
    if (watched) manager->releaseWhenEnded();
    if (!self) throw std::runtime_error("the core control ended during the start");
    if (generation != _generation) co_return;
    // The core names one rule set a start; each start leaves out one more, at most all of them.
    if (!unavailable.isEmpty() && retries < mostRetries) {
      ++retries;
      const QString line =
          QStringLiteral(
              "The core could not get the rule sets %1; starting the line without them (they are asked for again at the next connect)")
              .arg(unavailable.join(QStringLiteral(", ")));
      _log->add(line);
      qCWarning(lcCore).noquote() << line;
      configuration = CoreConfig::withoutRuleSets(configuration, unavailable);
      continue;
    }
    noCore();
    if (outcome == ProcessManager::StartOutcome::ended) throw CoreStartError(CoreStartError::Kind::ended, reason);
    throw CoreStartError(CoreStartError::Kind::timedOut, QString());
  }
}

void NativeUtil::releaseCurrentCore()
{
  ProcessManager *previous = std::exchange(_current, nullptr);
  if (!previous) return;
  abandon(previous);
  _lastStatus = CoreStatus::disconnected;
  _syncCoreMarker();
  // A killed core could not take its proxy down: the user's own goes back, and the next core
  // keeps it anew (or, if that start fails, the user has theirs).
  runDetached(lcCore, "putting the user's proxy back", putBackProxy());
}

QCoro::Task<ProcessManager *> NativeUtil::start(QByteArray configuration)
{
  return _start(std::move(configuration), CoreService::available());
}

QCoro::Task<ProcessManager *> NativeUtil::_start(QByteArray configuration, bool viaService)
{
  std::unique_ptr<CoreProcess> process;
  if (viaService) {
    // The service runs the core as another user, and checks what it is given: the desktop's
    // proxy is the user's, and the client points it at the core itself once it runs.
    process = CoreService::process(CoreConfig::withoutSystemProxy(configuration));
  } else {
    const QString path = configPath();
    writeConfiguration(path, configuration);
    const QString executable = QDir::toNativeSeparators(coreExecutable());
    const QStringList arguments{QStringLiteral("run"), QStringLiteral("-c"), QDir::toNativeSeparators(path), QStringLiteral("-D"),
                                QDir::toNativeSeparators(cacheDir())};
    // Not the current folder the client was started in: Windows looks there for the DLLs a
    // program loads.
    process = std::make_unique<LocalCoreProcess>(executable, arguments, coreWorkingFolder());
  }
  auto *manager = new ProcessManager(std::move(process), _log);
  // A second start that overtook this one during its pause has a core running by now: it must
  // not be left running unseen.
  if (ProcessManager *overtaken = std::exchange(_current, manager)) abandon(overtaken);
  manager->setStartLimit(_startLimit);
  connect(manager, &ProcessManager::endedUnexpectedly, this, [this, manager] { _coreEnded(manager); });
  connect(manager, &ProcessManager::otherVpnInTheWay, this,
          [this, manager] { runDetached(lcCore, "stopping the core for another VPN", _stopForOtherVpn(manager)); });
  QPointer<NativeUtil> self(this);
  try {
    co_await manager->run();
  } catch (...) {
    if (self && _current == manager) _current = nullptr;
    manager->releaseWhenEnded();
    throw;
  }
  co_return manager;
}

QCoro::Task<QString> NativeUtil::stopVPN()
{
  QPointer<NativeUtil> self(this);
  _setStatus(CoreStatus::disconnecting);
  ++_generation;
  if (ProcessManager *manager = std::exchange(_current, nullptr)) {
    // The core takes its routes, its tunnel device and its proxy down; it is killed if it has
    // not ended within its grace.
    co_await manager->stop();
    manager->releaseWhenEnded();
  }
  if (!self) co_return QString();
  co_await putBackProxy();
  if (!self) co_return QString();
  _syncCoreMarker();
  _setStatus(CoreStatus::disconnected);
  co_return QString();
}

QCoro::Task<> NativeUtil::stopForExit()
{
  ++_generation;
  if (_current) co_await stopVPN();
}

void NativeUtil::killNow()
{
  ++_generation;
  if (ProcessManager *manager = std::exchange(_current, nullptr)) {
    qCWarning(lcCore) << "the client is ending with its core running: the core is killed";
    manager->kill();
  }
}

QCoro::Task<> NativeUtil::putBackProxy()
{
  QPointer<NativeUtil> self(this);
  std::function<bool()> coreRuns = [self] { return self && self->_current; };
  co_await ProxyGuard::putBack(std::move(coreRuns));
}

QCoro::Task<bool> NativeUtil::checkVPNAuth()
{
  // The service asks polkit when it is asked to start.
  co_return CoreService::available() || CorePrivilege::canCreateTunnel(coreExecutable());
}

bool NativeUtil::tunnelServiceDown()
{
  return CoreService::installed() && !CoreService::available();
}

QString NativeUtil::coreExecutable()
{
  return QDir(Paths::assetsBin()).filePath(VelkaCoreName::name());
}

QString NativeUtil::coreWorkingFolder()
{
  return cacheDir();
}

QString NativeUtil::configPath()
{
  const QString folder = versionFolder(QString::fromLatin1(BuildConfig::version));
  return QDir(cacheDir()).filePath(folder + QStringLiteral("/config.json"));
}

void NativeUtil::_setStatus(CoreStatus status)
{
  _lastStatus = status;
  _stream->add(status);
}

QCoro::Task<> NativeUtil::_stopForOtherVpn(ProcessManager *manager)
{
  // The chunk may name the device more than once: one toast and one stop per core.
  if (_current != manager) co_return;
  const bool wasUp = _lastStatus == CoreStatus::connected;
  Q_EMIT otherVpnInTheWay();
  if (wasUp) Q_EMIT tunnelLost(TunnelLoss::otherVpn);
  co_await stopVPN();
}

QCoro::Task<> NativeUtil::exitOnInterrupt(NativeUtil *core, QString signalName)
{
  std::fputs(qPrintable(QStringLiteral("exit: ") + signalName + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
  try {
    if (core) co_await core->stopForExit();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "exit: stopping the core failed: %s\n", e.what());
  }
  co_await exitApp();
}

void NativeUtil::_coreEnded(ProcessManager *manager)
{
  if (_current != manager) return;
  // The tunnel is gone: a proxy setting that points at it would leave the system without a network.
  _current = nullptr;
  manager->releaseWhenEnded();
  _syncCoreMarker();
  const bool wasUp = _lastStatus == CoreStatus::connected;
  _setStatus(CoreStatus::disconnected);
  runDetached(lcCore, "putting the user's proxy back", putBackProxy());
  if (wasUp) Q_EMIT tunnelLost(TunnelLoss::coreEnded);
}

void NativeUtil::_syncCoreMarker()
{
  CrashRecovery::mark(_current != nullptr);
}
