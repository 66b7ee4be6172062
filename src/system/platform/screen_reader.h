#pragma once

#include <QString>
#include <QtGlobal>

// Tells the system's screen reader a line at once, whatever has the focus, for the window whose
// native handle is nativeWindow.
// - Windows: a UI Automation notification event (UiaRaiseNotificationEvent, Windows 10 1709 on),
//   which Narrator and NVDA speak; Qt 6.4 passes no alert of its own to UI Automation. Looked up
//   at run time: older systems have none, and the toolchain has no import library for it.
// - Linux: nothing here; readers on AT-SPI speak the window's live region as it shows.
// Returns whether the system took it.
namespace ScreenReader {
bool announce(quintptr nativeWindow, const QString &text);
}
