#include "test_support.h"

#include <QDir>

#include "common/global.h"
#include "common/paths.h"
#include "util/sp_util.h"

TempConfigHome::TempConfigHome() : _previous(qgetenv("XDG_CONFIG_HOME"))
{
  SpUtil::close();
  Global::data() = GlobalData();
  qputenv("XDG_CONFIG_HOME", _dir.path().toLocal8Bit());
}

TempConfigHome::~TempConfigHome()
{
  SpUtil::close();
  Global::data() = GlobalData();
  if (_previous.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", _previous);
}

QString TempConfigHome::appDir() const
{
  return QDir(_dir.path()).filePath(QStringLiteral("velka"));
}

QString TempConfigHome::preferencesPath() const
{
  return QDir(appDir()).filePath(QStringLiteral("preferences.json"));
}

QString buildDir()
{
  return qEnvironmentVariable("VELKA_BUILD_DIR", QStringLiteral(VELKA_BUILD_DIR_DEFAULT));
}

void startStandInCore(QProcess &core, const QString &configuration, const QString &workingFolder)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));
  core.setProcessEnvironment(environment);
  core.setReadChannel(QProcess::StandardError); // the core logs on standard error
  core.start(QDir(Paths::assetsBin()).filePath(QStringLiteral("velka_core")),
             {QStringLiteral("run"), QStringLiteral("-c"), configuration, QStringLiteral("-D"), workingFolder});
}
