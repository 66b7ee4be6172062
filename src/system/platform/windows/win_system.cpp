#include "platform/windows/win_system.h"

#include <QByteArray>

#include <sddl.h>

QString WinSystem::thisUserSid()
{
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  QByteArray buffer(int(size), '\0');
  QString sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
      sid = QString::fromWCharArray(text);
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

QString WinSystem::systemError(DWORD error)
{
  wchar_t *text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                 reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  QString why = text ? QString::fromWCharArray(text).trimmed() : QString();
  if (text) LocalFree(text);
  return QStringLiteral("%1 (error %2)").arg(why.isEmpty() ? QStringLiteral("system error") : why).arg(error);
}
