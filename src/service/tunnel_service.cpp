/*
 * Answers the tunnel's D-Bus calls and hands the work to the runner, with the caller's unique bus
 * name as the key. A start passes a size check, then the caller check, then the runner, and is
 * answered from the last callback it reaches; a stop goes straight to the runner. What the runner
 * emits comes back as signals to the run's owner. Two sets of names tie a stop to a start that
 * still waits for authorisation.
 */
#include "tunnel_service.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QPointer>

#include "caller_check.h"
#include "platform/linux/tunnel_bus.h"
#include "tunnel_runner.h"
#include "velka_build_config.h"

Q_DECLARE_LOGGING_CATEGORY(lcService)

namespace {

// The bus would carry far more than the runner takes; it refuses what is larger before polkit
// is asked.
constexpr qsizetype kMostConfiguration = 4 * 1024 * 1024;

// The outcome done gives an empty name, which _reply takes as success.
QString errorName(TunnelRunner::Outcome outcome)
{
  switch (outcome) {
  case TunnelRunner::Outcome::refused:
    return TunnelBus::refused;
  case TunnelRunner::Outcome::notAuthorized:
    return TunnelBus::notAuthorized;
  case TunnelRunner::Outcome::busy:
    return TunnelBus::busy;
  case TunnelRunner::Outcome::failed:
    return TunnelBus::failed;
  case TunnelRunner::Outcome::done:
    break;
  }
  return {};
}

} // namespace

// The watcher is built from the member _bus, as the parameter has been moved from by then: _bus
// must stay declared before _callerWatch.
TunnelService::TunnelService(QDBusConnection bus, CallerCheck &callers, TunnelRunner &runner, QObject *parent)
    : QObject(parent), _bus(std::move(bus)), _callers(callers), _runner(runner),
      _callerWatch(new QDBusServiceWatcher(QString(), _bus, QDBusServiceWatcher::WatchForUnregistration, this))
{
  // A caller left the bus (it ended, crashed or was killed): its tunnel goes with it. Unique
  // names are never used again.
  connect(_callerWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &name) {
    _callerWatch->removeWatchedService(name);
    _runner.callerLeft(name);
  });
  connect(&_runner, &TunnelRunner::output, this, [this](const QString &owner, qulonglong run, const QString &stream, const QByteArray &data) {
    _send(owner, QStringLiteral("Output"), {run, stream, data});
  });
  connect(&_runner, &TunnelRunner::ended, this, [this](const QString &owner, qulonglong run, int code, bool crashed) {
    _send(owner, QStringLiteral("Ended"), {run, code, crashed});
  });
}

void TunnelService::Start(const QString &configuration, const QDBusMessage &message)
{
  // Qt sends no reply of its own when this slot returns, so the size check and the callbacks below
  // have to send it.
  message.setDelayedReply(true);
  if (configuration.size() > kMostConfiguration) {
    _reply(message, TunnelBus::refused, QStringLiteral("the tunnel's configuration is refused: it is larger than 4 MB"));
    return;
  }
  const QString caller = message.service();
  // Watched before the check, so that a caller that leaves while polkit asks is noticed.
  _callerWatch->addWatchedService(caller);
  QPointer<TunnelService> self(this);
  _authorizing.insert(caller);
  _callers.check(caller, [self, configuration, message, caller](bool allowed, const QString &why) {
    if (!self) return;
    // The name leaves the set first: from here on a Stop sets no mark and goes to the runner
    // alone. The mark is tested before the verdict, so a start that was both stopped and denied is
    // answered with failed.
    self->_authorizing.remove(caller);
    // Stopped while polkit was asked: nothing starts.
    if (self->_stoppedWhileAuthorizing.remove(caller)) {
      self->_reply(message, TunnelBus::failed, QStringLiteral("the start was stopped before the core started"));
      return;
    }
    if (!allowed) {
      qCWarning(lcService).noquote() << "refused a start from" << caller << ":" << why;
      self->_reply(message, TunnelBus::notAuthorized, why);
      return;
    }
    self->_runner.start(caller, configuration.toUtf8(), [self, message, caller](const TunnelRunner::Result &result) {
      if (!self) return;
      if (result.outcome != TunnelRunner::Outcome::done) {
        self->_reply(message, errorName(result.outcome), result.why);
        return;
      }
      // A caller that went away while polkit was asked had its callerLeft before there was a run
      // to end; asking the bus after the start covers that case too.
      self->_bus.send(message.createReply(QVariant::fromValue(result.run)));
      // The caller may have left before its watch was set.
      if (!self->_bus.interface()->isServiceRegistered(caller)) self->_runner.callerLeft(caller);
    });
  });
}

void TunnelService::Stop(const QDBusMessage &message)
{
  message.setDelayedReply(true);
  // Marked only while a start is pending: a mark set at another time would stay and cancel the
  // caller's next start.
  if (_authorizing.contains(message.service())) _stoppedWhileAuthorizing.insert(message.service());
  QPointer<TunnelService> self(this);
  _runner.stop(message.service(), [self, message](const TunnelRunner::Result &result) {
    if (self) self->_reply(message, errorName(result.outcome), result.why);
  });
}

QString TunnelService::State(const QDBusMessage &message)
{
  return _runner.state(message.service());
}

QString TunnelService::Version()
{
  return QString::fromLatin1(BuildConfig::version);
}

void TunnelService::_send(const QString &owner, const QString &signal, const QVariantList &arguments)
{
  // A signal without a destination would be a broadcast.
  if (owner.isEmpty()) return;
  // The core's output names the sites the user visits: it goes to the client that started it alone.
  QDBusMessage message = QDBusMessage::createTargetedSignal(owner, TunnelBus::path, TunnelBus::interface, signal);
  message.setArguments(arguments);
  _bus.send(message);
}

void TunnelService::_reply(const QDBusMessage &message, const QString &error, const QString &why)
{
  _bus.send(error.isEmpty() ? message.createReply() : message.createErrorReply(error, why));
}
