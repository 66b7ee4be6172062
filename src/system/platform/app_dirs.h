#pragma once

#include <QString>

namespace AppDirs {
// The per-user application configuration folder, which holds the profile: $XDG_CONFIG_HOME/velka
// on Linux, %APPDATA%\velka (the roaming profile) on Windows. Not created here.
QString configDir();
// The per-user folder for what belongs to this computer alone and must not travel with a
// roaming profile (the marker of a running core, the proxy setting it replaced): the
// configuration folder on Linux, %LOCALAPPDATA%\velka on Windows. Not created here.
QString machineDir();
} // namespace AppDirs
