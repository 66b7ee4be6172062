#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class NodeLogic;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon, which says whether the tunnel is up (the application icon while connected, a
// grey one otherwise), its tooltip (the application, the state and the location) and its menu
// in the current language: Connect or Disconnect, Show Velka, Quit. A left click shows the
// window; a right click opens the menu. A tunnel that drops without the user asking is told by
// a system notification.
class Tray : public QObject
{
  Q_OBJECT
public:
  enum class Mode {
    automatic, // when the desktop has a system tray
    always,    // also without one (tests look at the icon's menu)
    never,
  };

  // node: the connection the tray shows and acts on.
  Tray(Mode mode, NodeLogic &node, QObject *parent = nullptr);
  ~Tray() override;

  // Whether this desktop offers a system tray, for the given mode.
  static bool isAvailable(Mode mode);

  // Creates the icon ("Velka VPN" as tooltip), marks it ready, builds the menu and installs the
  // click handler. Without a system tray it does nothing but say so in the log.
  void initTray();
  // Sets the tooltip and the menu in the current language; nothing while the tray is not ready.
  void _refreshTrayMenu();
  // The icon, the tooltip and the connect item follow the connection; nothing while not ready.
  void refreshState();
  // Tells the user, by a system notification, that the tunnel dropped and why.
  void notifyTunnelLost(const QString &why);

  bool isReady() const { return _ready; }
  // Whether the icon will be there once initTray() has run (this desktop has a tray).
  bool willBeAvailable() const { return isAvailable(_mode); }
  QSystemTrayIcon *icon() const { return _icon; }
  QMenu *menu() const { return _menu; }
  // The menu's first item: Connect, Disconnect, or the attempt under way (not pressable).
  QAction *connectAction() const { return _connect; }

signals:
  void showWindowRequested();
  void quitRequested();

private:
  void _onConnectTriggered();

  Mode _mode;
  NodeLogic &_node;
  bool _ready = false;
  bool _shownConnected = false;
  QSystemTrayIcon *_icon = nullptr;
  QPointer<QMenu> _menu;
  QPointer<QAction> _connect;
};
