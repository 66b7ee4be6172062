#pragma once

#include <QObject>
#include <QString>

// The tunnel service as a service of the system's service manager. Windows: the service control
// manager starts velka-tunnel.exe, which must connect to it at once, say when it runs, take its
// stop requests and say when it has stopped; the installer has it install and remove the
// service. Linux: systemd runs the program as it is, and none of this is needed.
class ServiceHost : public QObject
{
  Q_OBJECT
public:
  explicit ServiceHost(QString name, QObject *parent = nullptr);
  ~ServiceHost() override;

  // Connects to the service manager. False where the process was not started by it (run from a
  // console, say), and on Linux.
  bool connectToManager();
  // The service is up: the manager shows it running and sends its stop requests.
  void reportRunning();
  // The service has stopped (exitCode 0) or could not run; the manager lets the process end.
  void reportStopped(int exitCode);

  // The installer's steps (an administrator's). install: the service, started at boot as
  // LocalSystem from executable, restarted after a failure, and started now; the folder it is
  // installed in, and all below it, changeable by SYSTEM and the administrators alone.
  // uninstall: stopped and removed. describe: the service's configuration and the folder's
  // access list, one "key: value" a line, for the package's check.
  static bool install(const QString &name, const QString &executable, QString &why);
  static bool uninstall(const QString &name, QString &why);
  static QString describe(const QString &name, const QString &folder);
  // Makes folder (and its parents) and gives it to this process's user alone (Windows: SYSTEM,
  // the administrators and the user the service runs as; Linux: mode 0700).
  static bool makePrivateFolder(const QString &folder, QString &why);

Q_SIGNALS:
  // The manager asks the service to stop (it is stopped, or the system shuts down).
  void stopRequested();

private:
  QString _name;
};
