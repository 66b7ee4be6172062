#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QSystemTrayIcon;

// The tray icon with its tooltip and menu ("Show Velka", "Quit") in the current language. A
// left click shows the window; a right click opens the menu.
class Tray : public QObject
{
  Q_OBJECT
public:
  enum class Mode {
    automatic, // when the desktop has a system tray
    always,    // also without one (tests look at the icon's menu)
    never,
  };

  explicit Tray(Mode mode, QObject *parent = nullptr);
  ~Tray() override;

  // Whether this desktop offers a system tray, for the given mode.
  static bool isAvailable(Mode mode);

  // Creates the icon ("Velka VPN" as tooltip), marks it ready, builds the menu and installs the
  // click handler. Without a system tray it does nothing but say so in the log.
  void initTray();
  // Sets the tooltip and the menu in the current language; nothing while the tray is not ready.
  void _refreshTrayMenu();

  bool isReady() const { return _ready; }
  QSystemTrayIcon *icon() const { return _icon; }
  QMenu *menu() const { return _menu; }

signals:
  void showWindowRequested();
  void quitRequested();

private:
  Mode _mode;
  bool _ready = false;
  QSystemTrayIcon *_icon = nullptr;
  QPointer<QMenu> _menu;
};
