/*
 * Publishes itself through NavKey, then builds the controllers and the tray one after another and
 * takes them down in the reverse order. initState() comes after construction, since it connects to
 * the locale controller and sets up the tray. From then on a locale change refreshes the tray menu
 * and the window title.
 */
#include "app/my_app_state.h"

#include <QWidget>

#include "common/exit_app.h"
#include "common/nav_key.h"
#include "l10n/s.h"
#include "logic/locale_logic.h"
#include "logic/node_logic.h"
#include "logic/vip_logic.h"

MyAppState::MyAppState(UiHost &ui, OverlayHost &overlay, QWidget *window, Options options, QObject *parent)
    : QObject(parent), _ui(ui), _overlay(overlay), _window(window), _options(std::move(options))
{
  NavKey::setContext(this);
  // The order matters: each constructor starts loading that may reach the ones before it.
  _user = std::make_unique<UserLogic>(_options.user);
  _node = std::make_unique<NodeLogic>();
  _vip = std::make_unique<VipLogic>();
  _common = std::make_unique<CommonLogic>(_options.common);
  _locale = std::make_unique<LocaleLogic>();
  _tray = std::make_unique<Tray>(_options.tray);
  connect(_tray.get(), &Tray::quitRequested, this, [] { exitApp(); });
}

MyAppState::~MyAppState()
{
  // Another context may have been set since; clearing only its own leaves that one reachable.
  if (NavKey::context() == this) NavKey::setContext(nullptr);
  _tray.reset();
  _locale.reset();
  _common.reset();
  _vip.reset();
  _node.reset();
  _user.reset();
}

void MyAppState::initState()
{
  connect(_locale.get(), &LocaleLogic::changed, this, &MyAppState::_onLocaleChanged);
  _tray->initTray();
}

void MyAppState::_onLocaleChanged()
{
  _tray->_refreshTrayMenu();
  if (_window) _window->setWindowTitle(S::current().appName());
}
