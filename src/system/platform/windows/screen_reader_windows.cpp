#include "platform/screen_reader.h"

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h> // IRawElementProviderSimple; its functions are looked up below

namespace {

// From uiautomationcore.h (Windows 10 1709 on), which the toolchain's headers predate.
enum NotificationKindValue { kNotificationKindOther = 4 };
enum NotificationProcessingValue { kNotificationProcessingImportantMostRecent = 1 };

using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);
using RaiseNotificationEvent = HRESULT(WINAPI *)(IRawElementProviderSimple *, int, int, BSTR, BSTR);

struct Entries
{
  HostProviderFromHwnd hostProvider = nullptr;
  RaiseNotificationEvent raise = nullptr;
};

const Entries &entries()
{
  static const Entries found = [] {
    Entries e;
    // From the system folder only, never one beside the program.
    if (HMODULE module = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      e.hostProvider = reinterpret_cast<HostProviderFromHwnd>(reinterpret_cast<void *>(GetProcAddress(module, "UiaHostProviderFromHwnd")));
      e.raise = reinterpret_cast<RaiseNotificationEvent>(reinterpret_cast<void *>(GetProcAddress(module, "UiaRaiseNotificationEvent")));
    }
    return e;
  }();
  return found;
}

} // namespace

bool ScreenReader::announce(quintptr nativeWindow, const QString &text)
{
  const Entries &uia = entries();
  if (!nativeWindow || !uia.hostProvider || !uia.raise || text.isEmpty()) return false;
  IRawElementProviderSimple *provider = nullptr;
  if (FAILED(uia.hostProvider(reinterpret_cast<HWND>(nativeWindow), &provider)) || !provider) return false;
  BSTR line = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
  BSTR activity = SysAllocString(L"velka.announcement");
  // The most recent line of this kind replaces one the reader has not spoken yet.
  const HRESULT raised = uia.raise(provider, kNotificationKindOther, kNotificationProcessingImportantMostRecent, line, activity);
  SysFreeString(activity);
  SysFreeString(line);
  provider->Release();
  return SUCCEEDED(raised);
}
