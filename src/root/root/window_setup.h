#pragma once

class QWidget;

namespace WindowSetup {
// The main window's options: title "Velka VPN", fixed 600 x 500, frameless, transparent
// background, shown in the taskbar, centred on the screen that holds the pointer.
void apply(QWidget *window);
// Shows it (restored if minimised) and gives it the focus.
void showAndFocus(QWidget *window);
} // namespace WindowSetup
