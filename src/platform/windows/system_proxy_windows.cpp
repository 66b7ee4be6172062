#include "platform/system_proxy.h"

#include <windows.h>
#include <wininet.h>

#include "util/core_log.h"

void SystemProxy::clear()
{
  INTERNET_PER_CONN_OPTIONW option = {};
  option.dwOption = INTERNET_PER_CONN_FLAGS;
  option.Value.dwValue = PROXY_TYPE_DIRECT;
  INTERNET_PER_CONN_OPTION_LISTW list = {};
  list.dwSize = sizeof(list);
  list.pszConnection = nullptr; // the LAN settings, which the core changes
  list.dwOptionCount = 1;
  list.pOptions = &option;
  if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list))) {
    qCWarning(lcCore) << "the system proxy was not cleared, error" << GetLastError();
    return;
  }
  // Running programs read the setting again only when told that it changed.
  InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}
