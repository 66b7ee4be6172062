#include "root/tray.h"

#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "common/paths.h"
#include "control/node_logic.h"
#include "l10n/texts.h"
#include "page/home_page.h"
#include "platform/tray_icon_file.h"
#include "text/backend_i18n.h"
#include "ui/kit/display_text.h"
#include "ui/kit/ui_log.h"

namespace {

QIcon trayIcon(bool connected)
{
  const QString file = Paths::assets() + QLatin1Char('/') + TrayIconFile::relativePath(connected);
  if (!QFile::exists(file)) qCWarning(lcUi) << "the tray icon" << file << "is missing";
  return QIcon(file);
}

} // namespace

Tray::Tray(Mode mode, NodeLogic &node, QObject *parent) : QObject(parent), _mode(mode), _node(node) {}

Tray::~Tray()
{
  delete _menu;
}

bool Tray::isAvailable(Mode mode)
{
  switch (mode) {
  case Mode::always:
    return true;
  case Mode::never:
    return false;
  case Mode::automatic:
    break;
  }
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::initTray()
{
  if (!isAvailable(_mode)) {
    qCInfo(lcUi) << "this desktop has no system tray: the client runs without a tray icon, and the close button minimises the window";
    return;
  }
  _shownConnected = _node.coreStatus() == CoreStatus::connected;
  _icon = new QSystemTrayIcon(trayIcon(_shownConnected), this);
  _icon->setToolTip(QStringLiteral("Velka VPN"));
  _icon->show();
  _ready = true;
  _refreshTrayMenu();
  connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // A double click arrives as a click first; it does nothing beyond that. The context menu
    // opens by itself on a right click.
    if (reason == QSystemTrayIcon::Trigger) emit showWindowRequested();
  });
}

void Tray::_refreshTrayMenu()
{
  if (!_ready) return;
  const Texts &s = Texts::current(); // LocaleLogic loads the language's table before it notifies
  auto *menu = new QMenu();
  _connect = menu->addAction(QString());
  connect(_connect, &QAction::triggered, this, &Tray::_onConnectTriggered);
  menu->addSeparator();
  QAction *show = menu->addAction(s.showWindow());
  connect(show, &QAction::triggered, this, &Tray::showWindowRequested);
  menu->addSeparator();
  QAction *quit = menu->addAction(s.quitApp());
  connect(quit, &QAction::triggered, this, &Tray::quitRequested);
  _icon->setContextMenu(menu);
  delete _menu; // the last menu built stays in place
  _menu = menu;
  refreshState();
}

void Tray::refreshState()
{
  if (!_ready) return;
  const Texts &s = Texts::current();
  const CoreStatus status = _node.coreStatus();
  const bool connected = status == CoreStatus::connected;
  if (connected != _shownConnected) {
    _shownConnected = connected;
    _icon->setIcon(trayIcon(connected));
  }
  // The location as the home page names it: the service's name (in English with the English
  // interface) and what the connection adds to it.
  QString place;
  if (_node.selectNode()) place = _node.selectNode()->name.value_or(QString());
  place += _node.desc().value_or(QString());
  place = DisplayText::line(BackendI18n::of(place));
  QString tip = s.appName() + QLatin1Char('\n') + HomePage::stateText(status);
  if (!place.isEmpty()) tip += QStringLiteral(" · ") + place;
  _icon->setToolTip(tip);

  // What the home page's connect area does (an attempt may be cancelled once it has run for 3
  // seconds, a pending reconnect at once).
  switch (_node.pressAction()) {
  case NodeLogic::PressAction::connect:
    _connect->setText(s.connectOn());
    _connect->setEnabled(true);
    break;
  case NodeLogic::PressAction::stop:
    _connect->setText(s.connectOff());
    _connect->setEnabled(true);
    break;
  case NodeLogic::PressAction::none:
    _connect->setText(s.statusConnecting());
    _connect->setEnabled(false);
    break;
  }
}

void Tray::_onConnectTriggered()
{
  // The state may have moved since the menu was drawn: the action is the one for now.
  // Without a membership the expiry dialog answers a connect, in the window: it must be seen.
  if (_node.pressAction() == NodeLogic::PressAction::connect && !_node.membershipAllowsConnecting()) emit showWindowRequested();
  _node.press();
}

void Tray::notifyTunnelLost(const QString &why)
{
  const QString title = Texts::current().tunnelLostTitle();
  qCInfo(lcUi).noquote() << "the tunnel dropped without the user asking:" << why;
  if (!_ready) return;
  _icon->showMessage(title, why, QSystemTrayIcon::Warning);
}
