#include "platform/app_dirs.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

QString knownFolder(const QString &variable, QStandardPaths::StandardLocation fallback)
{
  QString folder = QProcessEnvironment::systemEnvironment().value(variable);
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(fallback);
  return QDir(folder).filePath(QStringLiteral("velka"));
}

} // namespace

QString AppDirs::configDir()
{
  // %APPDATA% is the roaming profile folder; Qt's AppConfigLocation would be the local one.
  return knownFolder(QStringLiteral("APPDATA"), QStandardPaths::GenericDataLocation);
}

QString AppDirs::machineDir()
{
  // Qt's GenericCacheLocation is %LOCALAPPDATA%\cache; the folder itself is wanted.
  return knownFolder(QStringLiteral("LOCALAPPDATA"), QStandardPaths::GenericCacheLocation);
}
