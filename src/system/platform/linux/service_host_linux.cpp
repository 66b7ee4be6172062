/*
 * Answers the service manager's calls with refusals, empty text or empty bodies, as no manager is
 * contacted here. Only makePrivateFolder does real work, on the file system.
 */
#include "platform/service_host.h"

#include <QDir>
#include <QFile>

// systemd runs velka-tunnel as a program; its unit and the package's maintainer scripts do what
// the installer does on Windows.
ServiceHost::ServiceHost(QString name, QObject *parent) : QObject(parent), _name(std::move(name)) {}

ServiceHost::~ServiceHost() = default;

bool ServiceHost::connectToManager()
{
  return false;
}

void ServiceHost::reportRunning() {}

void ServiceHost::reportStopped(int) {}

bool ServiceHost::install(const QString &, const QString &, QString &why)
{
  why = QStringLiteral("the package installs the service on this system");
  return false;
}

bool ServiceHost::uninstall(const QString &, QString &why)
{
  why = QStringLiteral("the package removes the service on this system");
  return false;
}

QString ServiceHost::describe(const QString &, const QString &)
{
  return {};
}

bool ServiceHost::makePrivateFolder(const QString &folder, QString &why)
{
  // mkpath also succeeds when the folder exists, so an older folder is narrowed to mode 0700 as
  // well. Parents made on the way keep their default mode.
  if (QDir(folder).mkpath(QStringLiteral(".")) &&
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return true;
  why = QStringLiteral("the folder cannot be made: ") + folder;
  return false;
}
