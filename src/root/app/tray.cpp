#include "app/tray.h"

#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "common/paths.h"
#include "l10n/s.h"
#include "platform/tray_icon_file.h"
#include "ui/kit/ui_log.h"

Tray::Tray(Mode mode, QObject *parent) : QObject(parent), _mode(mode) {}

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
  const QString file = Paths::assets() + QLatin1Char('/') + TrayIconFile::relativePath();
  if (!QFile::exists(file)) qCWarning(lcUi) << "the tray icon" << file << "is missing";
  _icon = new QSystemTrayIcon(QIcon(file), this);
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
  const S &s = S::current(); // LocaleLogic loads the language's table before it notifies
  _icon->setToolTip(s.appName());
  auto *menu = new QMenu();
  QAction *show = menu->addAction(s.showWindow());
  connect(show, &QAction::triggered, this, &Tray::showWindowRequested);
  menu->addSeparator();
  QAction *quit = menu->addAction(s.quitApp());
  connect(quit, &QAction::triggered, this, &Tray::quitRequested);
  _icon->setContextMenu(menu);
  delete _menu; // the last menu built stays in place
  _menu = menu;
}
