/*
 * Isolates a test's per-user state and locates and starts what tests need from the build.
 * TempConfigHome saves the folder variables, points them at a temporary folder and restores them
 * at its end, resetting the profile both times; the other functions resolve paths and launch the
 * core.
 */
#include "test_support.h"

#include <QDir>

#include "common/paths.h"
#include "platform/velka_core_name.h"
#include "state/prefs_store.h"
#include "state/profile.h"

namespace {
// The variables that name the per-user folders: Linux's, then Windows' roaming and local ones.
constexpr const char *kFolderVariables[] = {"XDG_CONFIG_HOME", "APPDATA", "LOCALAPPDATA"};
} // namespace

TempConfigHome::TempConfigHome()
{
  // The store is closed before the variables change, so none opened on the earlier folder stays in
  // use.
  PrefsStore::close();
  Profile::data() = GlobalData();
  for (const char *name : kFolderVariables) {
    // Values are kept in the order of kFolderVariables, as the destructor pairs the two by index.
    _previous << qgetenv(name);
    qputenv(name, QDir::toNativeSeparators(_dir.path()).toLocal8Bit());
  }
}

TempConfigHome::~TempConfigHome()
{
  PrefsStore::close();
  Profile::data() = GlobalData();
  for (qsizetype i = 0; i < _previous.size(); ++i) {
    // A null value means the variable was not set at all, so it is removed again; one that was set
    // but empty is put back as empty.
    if (_previous[i].isNull())
      qunsetenv(kFolderVariables[i]);
    else
      qputenv(kFolderVariables[i], _previous[i]);
  }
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

QString fixturePath(const QString &relative)
{
  return QDir(QStringLiteral(VELKA_FIXTURES_DIR)).filePath(relative);
}

void startStandInCore(QProcess &core, const QString &configuration, const QString &workingFolder, const QString &executable)
{
  // Starting from the current environment matters, because setProcessEnvironment replaces all of
  // it: the core also inherits folder variables redirected by a TempConfigHome.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
  environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));
  core.setProcessEnvironment(environment);
  core.setReadChannel(QProcess::StandardError); // the core logs on standard error
  // This returns without waiting, so the caller has to wait for the process to start and look at
  // its errors.
  core.start(executable.isEmpty() ? QDir(Paths::assetsBin()).filePath(VelkaCoreName::name()) : executable,
             {QStringLiteral("run"), QStringLiteral("-c"), configuration, QStringLiteral("-D"), workingFolder});
}
