#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>

class CallerCheck;
class QDBusServiceWatcher;
class TunnelRunner;

// The tunnel service's object on the bus (net.velka.Tunnel1, platform/linux/tunnel_bus.h): the
// runner's front for callers on D-Bus, named by their unique bus names, each start authorised
// (polkit, or the same user on a session bus) before the runner sees it.
class TunnelService : public QObject
{
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "net.velka.Tunnel1")

public:
  TunnelService(QDBusConnection bus, CallerCheck &callers, TunnelRunner &runner, QObject *parent = nullptr);

public Q_SLOTS:
  // Replies with the run's number (t).
  void Start(const QString &configuration, const QDBusMessage &message);
  void Stop(const QDBusMessage &message);
  QString State(const QDBusMessage &message);
  QString Version();

private:
  void _send(const QString &owner, const QString &signal, const QVariantList &arguments);
  void _reply(const QDBusMessage &message, const QString &error = QString(), const QString &why = QString());

  QDBusConnection _bus;
  CallerCheck &_callers;
  TunnelRunner &_runner;
  QSet<QString> _authorizing;             // callers whose start waits for polkit
  QSet<QString> _stoppedWhileAuthorizing; // and of those, the ones that asked to stop meanwhile
  QDBusServiceWatcher *_callerWatch;      // the callers that asked for a start
};
