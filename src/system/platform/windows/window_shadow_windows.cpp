#include "platform/window_shadow.h"

#include <windows.h>

#include <dwmapi.h>

void WindowShadow::enable(quintptr nativeWindow)
{
  // A one-pixel frame inside the client area is enough for the desktop window manager to
  // draw its shadow around a frameless window; a failure only leaves the window without one.
  const MARGINS margins{1, 1, 1, 1};
  DwmExtendFrameIntoClientArea(reinterpret_cast<HWND>(nativeWindow), &margins);
}
