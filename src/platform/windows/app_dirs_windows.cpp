#include "platform/app_dirs.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

QString AppDirs::configDir()
{
  // %APPDATA% is the roaming profile folder; Qt's AppConfigLocation would be the local one.
  QString appData = QProcessEnvironment::systemEnvironment().value(QStringLiteral("APPDATA"));
  if (appData.isEmpty()) appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(appData).filePath(QStringLiteral("velka"));
}
