/*
 * Both directories resolve to one folder, velka, under the user's generic configuration location.
 */
#include "platform/app_dirs.h"

#include <QDir>
#include <QStandardPaths>

QString AppDirs::configDir()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("velka"));
}

QString AppDirs::machineDir()
{
  return configDir();
}
