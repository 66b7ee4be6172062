#include "platform/core_privilege.h"

#include <windows.h>

#include "platform/core_log.h"

bool CorePrivilege::canCreateTunnel(const QString &)
{
  // Without the tunnel service (a development run) the core is the client's own child and
  // inherits its token: only a client that the user ran elevated can create the tunnel adapter.
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    qCWarning(lcCore) << "cannot read the process token, error" << GetLastError();
    return false;
  }
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  if (read && elevation.TokenIsElevated) return true;
  qCWarning(lcCore) << "the client does not run elevated: the core cannot create its tunnel";
  return false;
}
