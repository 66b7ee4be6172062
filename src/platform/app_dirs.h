#pragma once

#include <QString>

namespace AppDirs {
// The per-user application configuration folder: $XDG_CONFIG_HOME/velka on Linux,
// %APPDATA%\velka on Windows. Not created here.
QString configDir();
} // namespace AppDirs
