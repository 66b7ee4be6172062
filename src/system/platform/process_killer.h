#pragma once

#include <QString>

// Ends stray copies of a program, such as a core left behind by an earlier run of the client.
namespace ProcessKiller {
// Forcibly ends every process of this user that runs executablePath, the client's own core.
// Windows: the processes whose image is that very file, in this session, owned by this user
// (a Toolhelp snapshot, then TerminateProcess); no other program is started for it. Linux: the
// user's processes whose executable has that file name (SIGKILL). Synchronous; failures and an
// empty result are ignored.
void killStrayCopies(const QString &executablePath);
} // namespace ProcessKiller
