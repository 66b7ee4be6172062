#include "platform/core_privilege.h"

#include <windows.h>

#include "platform/core_log.h"

bool CorePrivilege::canCreateTunnel(const QString &)
{
  // The executable's manifest asks for elevation; a client started without it (elevation
  // refused, a manifest stripped, an unelevated launcher) has a filtered token, and the core,
  // which inherits it, cannot create the tunnel adapter.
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
