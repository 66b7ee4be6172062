#pragma once

#include <QtGlobal>

// The drop shadow of the frameless main window. Windows draws it for a frameless window once
// the window's frame reaches a pixel into the client area; elsewhere the window manager or
// compositor decides, and this does nothing.
namespace WindowShadow {
void enable(quintptr nativeWindow);
}
