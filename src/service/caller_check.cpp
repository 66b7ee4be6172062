#include "caller_check.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMap>

#include <unistd.h>

#include "platform/linux/tunnel_bus.h"

using StringMap = QMap<QString, QString>;

CallerCheck::CallerCheck(QDBusConnection bus, Mode mode, QObject *parent) : QObject(parent), _bus(std::move(bus)), _mode(mode)
{
  qDBusRegisterMetaType<StringMap>();
}

void CallerCheck::check(const QString &sender, std::function<void(bool, QString)> done)
{
  if (_mode == Mode::polkit) {
    _askPolkit(sender, std::move(done));
    return;
  }
  // A session bus is the user's own, and the service runs as that user: the caller must be too.
  const QDBusReply<uint> uid = _bus.interface()->serviceUid(sender);
  if (!uid.isValid()) {
    done(false, QStringLiteral("the caller's user is not known: ") + uid.error().message());
    return;
  }
  if (uid.value() != uint(::getuid())) {
    done(false, QStringLiteral("the caller is another user"));
    return;
  }
  done(true, QString());
}

void CallerCheck::_askPolkit(const QString &sender, std::function<void(bool, QString)> done)
{
  // CheckAuthorization(subject (sa{sv}), action_id s, details a{ss}, flags u, cancellation_id s)
  //   -> (is_authorized b, is_challenge b, details a{ss}). The subject is the caller's bus name:
  // polkit finds its process, user and session from the bus itself.
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"), QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                     QStringLiteral("org.freedesktop.PolicyKit1.Authority"), QStringLiteral("CheckAuthorization"));
  QDBusArgument subject;
  subject.beginStructure();
  subject << QStringLiteral("system-bus-name");
  subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
  subject.beginMapEntry();
  subject << QStringLiteral("name") << QDBusVariant(sender);
  subject.endMapEntry();
  subject.endMap();
  subject.endStructure();
  constexpr uint kAllowUserInteraction = 1; // an agent may ask the user for a password
  call << QVariant::fromValue(subject) << TunnelBus::connectAction << QVariant::fromValue(StringMap()) << kAllowUserInteraction << QString();
  // An agent's password prompt waits for the user.
  auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, 5 * 60 * 1000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      done(false, QStringLiteral("polkit did not answer: ") + reply.errorMessage());
      return;
    }
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    bool authorized = false;
    bool challenge = false;
    StringMap details;
    result.beginStructure();
    result >> authorized >> challenge >> details;
    result.endStructure();
    if (!authorized) {
      done(false, QStringLiteral("polkit does not let this user connect the tunnel"));
      return;
    }
    done(true, QString());
  });
}
