#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// What a run that ended without its exit routine (killed, crashed, power lost) leaves behind, and
// putting it right at the next start: a marker file says that a core of this client runs, and the
// proxy guard's snapshot that the desktop's proxy is a core's.
namespace CrashRecovery {

// The marker (in the machine-local folder).
QString markerPath();
// Writes the marker while a core of ours runs, removes it otherwise.
void mark(bool coreRuns);
// At start, before any core control exists: when the last run left its marker, the stray copies
// of coreExecutable are ended, with a warning line; when it left a proxy snapshot, the setting is
// put back if it still is the core's. True if there was anything to put right.
QCoro::Task<bool> recoverFromUncleanExit(const QString &coreExecutable);

} // namespace CrashRecovery
