#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>

class CallerCheck;
class QDBusServiceWatcher;
class QTimer;

// The tunnel service's object on the bus (net.velka.Tunnel1, platform/linux/tunnel_bus.h): runs
// the core for one client at a time, with a configuration it has checked, written into a folder
// of its own, and the core and rule sets it was installed with. Nothing the client sends names a
// program or a file here.
class TunnelService : public QObject
{
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "net.velka.Tunnel1")

public:
  struct Setup
  {
    QString core;          // the core executable
    QString ruleSetFolder; // the local rule sets
    QString stateFolder;   // the configuration and the core's own files (created owner-only)
  };

  TunnelService(QDBusConnection bus, CallerCheck &callers, Setup setup, QObject *parent = nullptr);
  ~TunnelService() override;

  // Ends the core, if one runs, then calls done.
  void stopCore(std::function<void()> done);

public Q_SLOTS:
  // Replies with the run's number (t).
  void Start(const QString &configuration, const QDBusMessage &message);
  void Stop(const QDBusMessage &message);
  QString State(const QDBusMessage &message);
  QString Version();

private:
  void _start(const QString &configuration, const QDBusMessage &message);
  void _launch(const QByteArray &configuration, const QDBusMessage &message);
  void _send(const QString &signal, const QVariantList &arguments);
  void _reply(const QDBusMessage &message, const QString &error = QString(), const QString &why = QString());
  void _onFinished(int exitCode, QProcess::ExitStatus status);

  QDBusConnection _bus;
  CallerCheck &_callers;
  Setup _setup;
  QProcess *_core = nullptr;
  QString _owner;    // the unique bus name of the client whose core runs
  qulonglong _run = 0; // the number of the core's run, counted from 1
  bool _starting = false;
  bool _stopWanted = false; // a Stop came while the start was under way
  QSet<QString> _authorizing;             // callers whose start waits for polkit
  QSet<QString> _stoppedWhileAuthorizing; // and of those, the ones that asked to stop meanwhile
  QDBusServiceWatcher *_ownerWatch;
  QTimer *_killTimer;
  QList<std::function<void()>> _whenEnded;
};
