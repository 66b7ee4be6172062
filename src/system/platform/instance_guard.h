#pragma once

#include <QString>

// One running instance per user. The guard is held until the process ends, however it
// ends (a lock the operating system drops with the process).
namespace InstanceGuard {
// True when this process is the first instance; lockDir is a per-user folder.
bool acquire(const QString &lockDir);
} // namespace InstanceGuard
