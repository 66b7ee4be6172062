#include "platform/core_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>

#include "core/core_process.h"
#include "core/pipe_core_process.h"
#include "platform/core_log.h"
#include "platform/linux/tunnel_bus.h"
#include "platform/tunnel_pipe.h"

namespace {

QDBusConnection tunnelBus()
{
  const QString chosen = qEnvironmentVariable("VELKA_TUNNEL_BUS");
  if (chosen.isEmpty()) return QDBusConnection::systemBus();
  if (chosen == QLatin1String("session")) return QDBusConnection::sessionBus();
  return QDBusConnection::connectToBus(chosen, QStringLiteral("velka-tunnel-client"));
}

// A start that waits for polkit's agent waits for the user, who may take a while to type.
constexpr int kStartReplyMs = 5 * 60 * 1000;

// A development run or a test may name a pipe of the user's own instead, which a service started
// with --pipe serves (the protocol of the Windows service).
QString chosenPipe()
{
  return qEnvironmentVariable("VELKA_TUNNEL_PIPE");
}

} // namespace

// One core that the service runs for this client. The service numbers its runs: the output and
// the end of an earlier run (one this client replaced) are not this one's.
class ServiceCoreProcess : public CoreProcess
{
  Q_OBJECT
public:
  ServiceCoreProcess(QDBusConnection bus, QByteArray configuration)
      : _bus(std::move(bus)), _configuration(std::move(configuration)),
        _serviceWatch(new QDBusServiceWatcher(TunnelBus::service, _bus, QDBusServiceWatcher::WatchForUnregistration, this))
  {
    // The service went (it crashed, or was stopped): its core went with it (systemd ends the
    // unit's processes), and no end will be told.
    connect(_serviceWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
      if (_state == State::notRunning) return;
      const bool wasStarting = _state == State::starting;
      _state = State::notRunning;
      if (wasStarting) return; // the start's reply reports it
      qCWarning(lcCore) << "the tunnel service left the bus while its core ran";
      Q_EMIT finished(-1, true);
    });
    _bus.connect(TunnelBus::service, TunnelBus::path, TunnelBus::interface, QStringLiteral("Output"), this,
                 SLOT(_output(qulonglong, QString, QByteArray)));
    _bus.connect(TunnelBus::service, TunnelBus::path, TunnelBus::interface, QStringLiteral("Ended"), this,
                 SLOT(_ended(qulonglong, int, bool)));
  }

  void start() override
  {
    _state = State::starting;
    QDBusMessage call = QDBusMessage::createMethodCall(TunnelBus::service, TunnelBus::path, TunnelBus::interface, QStringLiteral("Start"));
    call << QString::fromUtf8(_configuration);
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kStartReplyMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
      watcher->deleteLater();
      const QDBusPendingReply<qulonglong> reply = *watcher;
      if (reply.isError() || _state != State::starting) {
        _state = State::notRunning;
        Q_EMIT failedToStart(QStringLiteral("the tunnel service: ") +
                             (reply.isError() ? reply.error().message() : QStringLiteral("it left the bus during the start")));
        return;
      }
      _run = reply.value();
      _state = State::running;
      Q_EMIT started();
      if (_endWanted) _stop();
    });
  }

  State state() const override { return _state; }

  void askToEnd() override
  {
    if (_state == State::starting) {
      _endWanted = true; // once the service has said which run is ours
      return;
    }
    if (_state == State::running) _stop();
  }

  // The service kills a core that does not end within its grace; it cannot be hurried.
  void kill() override { askToEnd(); }

  QByteArray readAllStandardError() override { return std::exchange(_stderr, QByteArray()); }
  QByteArray readAllStandardOutput() override { return std::exchange(_stdout, QByteArray()); }
  QString description() const override { return QStringLiteral("the tunnel service (") + TunnelBus::service + QLatin1Char(')'); }

private Q_SLOTS:
  void _output(qulonglong run, const QString &stream, const QByteArray &data)
  {
    if (run != _run || _state != State::running) return;
    if (stream == QLatin1String("stdout")) {
      _stdout += data;
      Q_EMIT readyReadStandardOutput();
    } else {
      _stderr += data;
      Q_EMIT readyReadStandardError();
    }
  }

  void _ended(qulonglong run, int code, bool crashed)
  {
    if (run != _run || _state != State::running) return;
    _state = State::notRunning;
    Q_EMIT finished(code, crashed);
  }

private:
  void _stop()
  {
    QDBusMessage call = QDBusMessage::createMethodCall(TunnelBus::service, TunnelBus::path, TunnelBus::interface, QStringLiteral("Stop"));
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
      watcher->deleteLater();
      if (watcher->isError()) qCWarning(lcCore).noquote() << "the tunnel service did not stop the core:" << watcher->error().message();
    });
  }

  QDBusConnection _bus;
  QByteArray _configuration;
  QDBusServiceWatcher *_serviceWatch;
  State _state = State::notRunning;
  qulonglong _run = 0; // the service counts from 1
  bool _endWanted = false;
  QByteArray _stderr;
  QByteArray _stdout;
};

bool CoreService::available()
{
  if (const QString pipe = chosenPipe(); !pipe.isEmpty()) return TunnelPipe::listening(pipe);
  const QDBusConnection bus = tunnelBus();
  return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(TunnelBus::service).value();
}

bool CoreService::installed()
{
  for (const char *unit : {"/usr/lib/systemd/system/velka-tunnel.service", "/lib/systemd/system/velka-tunnel.service"}) {
    if (QFileInfo::exists(QLatin1String(unit))) return true;
  }
  return false;
}

QString CoreService::startHint()
{
  return QStringLiteral("sudo systemctl start velka-tunnel");
}

std::unique_ptr<CoreProcess> CoreService::process(const QByteArray &configuration)
{
  if (const QString pipe = chosenPipe(); !pipe.isEmpty()) return std::make_unique<PipeCoreProcess>(pipe, configuration);
  return std::make_unique<ServiceCoreProcess>(tunnelBus(), configuration);
}

#include "core_service_linux.moc"
