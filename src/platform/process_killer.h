#pragma once

#include <QString>

// Ends stray copies of a program, such as a core left behind by an earlier run of the client.
namespace ProcessKiller {
// Forcibly ends every process of this user whose executable file is named imageName ("taskkill
// /f /im" on Windows, SIGKILL on Linux). Synchronous; failures and an empty result are ignored.
void killByImageName(const QString &imageName);
} // namespace ProcessKiller
