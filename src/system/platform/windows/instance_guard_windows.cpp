#include "platform/instance_guard.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

#include <windows.h>

bool InstanceGuard::acquire(const QString &lockDir)
{
  // A named mutex in the global namespace, keyed by the user's folder: the same user signed in
  // twice (fast user switching, a remote session beside the console) shares one profile and
  // must run one client, which the per-session Local\ namespace would not see. Creating a
  // mutex there needs no privilege; its default security is the creator's token's, so another
  // user can neither open nor take it. Windows releases it when the process ends, however it ends.
  const QByteArray id = QCryptographicHash::hash(lockDir.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  const std::wstring name = L"Global\\velka-instance-" + QString::fromLatin1(id).toStdWString();
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  const DWORD error = GetLastError();
  if (!mutex) {
    // ERROR_ACCESS_DENIED: the name is held by an object that another user made. Refusing to
    // start would let any user keep this one's client from running.
    qWarning("the single-instance guard is not held (error %lu): another client of this user is not detected", error);
    return true;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true; // the handle is kept for the life of the process
}
