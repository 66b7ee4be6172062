#include "root/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "control/locale_logic.h"
#include "page/launch_page.h"
#include "root/routes.h"
#include "root/widget_ui_host.h"
#include "root/window_setup.h"
#include "ui/frame/navigator.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/pressable_accessible.h"
#include "ui/kit/return_presses.h"
#include "ui/kit/scale.h"
#include "ui/overlay/overlay_host.h"

MainWindow::MainWindow(AppContext::Options options, QWidget *parent) : QWidget(parent)
{
  // Before the first widget: assistive technology sees the custom controls as buttons.
  PressableAccessible::install();
  AccessibleRoles::install();
  AccessibleRoles::setRole(this, QAccessible::Window);
  ReturnPresses::install(*QCoreApplication::instance());
  WindowSetup::apply(this);
  Scale::setWindowSize(size());
  _applyStyleSheet();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _navigator = new Navigator([this](const QString &name) { return Routes::create(name, appState(), windowActions()); }, this);
  layout->addWidget(_navigator);
  _overlay = new OverlayHost(this, options.uiTimeScale);
  _uiHost = std::make_unique<WidgetUiHost>(*_navigator, *_overlay);
  _state = std::make_unique<AppContext>(*_uiHost, *_overlay, this, std::move(options));
  _state->initState();
  connect(_state->tray(), &Tray::showWindowRequested, this, &MainWindow::showAndFocus);
  // The pages read their texts when they are built: a new language rebuilds them.
  connect(_state->localeLogic(), &LocaleLogic::changed, _navigator, &Navigator::rebuild);
  _navigator->setInitialPage(new LaunchPage(*_uiHost, _overlay->scaled(1000)));
  // A window that is not painted soon (started hidden, or on a platform that paints late)
  // starts anyway.
  QTimer::singleShot(kStartAtTheLatestMs, this, [this] { _state->start(); });
}

bool MainWindow::event(QEvent *event)
{
  // The first frame shows before the controllers start their requests and the tray is set up.
  if (event->type() == QEvent::Paint && !_painted) {
    _painted = true;
    QTimer::singleShot(0, this, [this] { _state->start(); });
  }
  return QWidget::event(event);
}

MainWindow::~MainWindow()
{
  // Pages go before the controllers they watch.
  delete _navigator;
  _navigator = nullptr;
  _state.reset();
}

WindowButtons::Actions MainWindow::windowActions()
{
  return {[this] { showMinimized(); }, [this] { closeToTray(); }};
}

void MainWindow::showAndFocus()
{
  WindowSetup::showAndFocus(this);
}

void MainWindow::startInTray()
{
  // The tray icon comes once the controllers start, after this: whether there will be one is
  // what counts (a window minimised beside it would sit in the taskbar).
  if (!_state->tray()->willBeAvailable()) showMinimized();
}

void MainWindow::closeToTray()
{
  if (_state->tray()->isReady()) {
    hide();
  } else {
    showMinimized();
  }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
  Scale::setWindowSize(size());
  _applyStyleSheet();
  QWidget::resizeEvent(event);
}

void MainWindow::_applyStyleSheet()
{
  // Setting a sheet polishes every widget again: only when the scale changed what it says.
  const QString sheet = AppSheet::build() + OverlayHost::sheetRules() + Routes::sheetRules();
  if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
}

void MainWindow::changeEvent(QEvent *event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) _state->windowActivated();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
  // The window system's close (Alt+F4) does what the close button does; only Quit ends.
  event->ignore();
  closeToTray();
}
