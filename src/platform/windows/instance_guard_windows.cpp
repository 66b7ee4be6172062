#include "platform/instance_guard.h"

#include <QCryptographicHash>

#include <windows.h>

bool InstanceGuard::acquire(const QString &lockDir)
{
  // A named mutex in the session namespace, keyed by the user's folder; Windows releases it
  // when the process ends, however it ends.
  const QByteArray id = QCryptographicHash::hash(lockDir.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  const std::wstring name = L"Local\\velka-instance-" + QString::fromLatin1(id).toStdWString();
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  if (!mutex) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true; // the handle is kept for the life of the process
}
