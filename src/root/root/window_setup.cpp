/*
 * Sets up a frameless window of fixed size with apply, then brings it to the front as often as
 * asked with showAndFocus, which turns the shadow on at its first call only.
 */
#include "root/window_setup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/window_shadow.h"

void WindowSetup::apply(QWidget *window)
{
  window->setWindowTitle(QStringLiteral("Velka VPN"));
  window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setFixedSize(600, 500);
  QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame(QPoint(), window->size());
    // On a 1920 x 1040 work area at the origin the top left corner comes to 660, 270.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
}

void WindowSetup::showAndFocus(QWidget *window)
{
  if (!window->property("velkaShadow").toBool()) {
    window->setProperty("velkaShadow", true);
    WindowShadow::enable(quintptr(window->winId()));
  }
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}
