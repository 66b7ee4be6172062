#pragma once

#include <QWidget>

#include <memory>

#include "root/app_context.h"
#include "ui/frame/window_buttons.h"

class Navigator;
class OverlayHost;
class WidgetUiHost;

// The application root: the one frameless 600 x 500 window. It holds the navigator (the
// launch page first, then every route inside the desktop frame), the overlay for toasts,
// the loading indicator, notices and dialogs, and the root's state with the controllers and
// the tray.
class MainWindow : public QWidget
{
  Q_OBJECT
public:
  explicit MainWindow(AppContext::Options options = {}, QWidget *parent = nullptr);
  ~MainWindow() override;

  AppContext &appState() { return *_state; }
  Navigator &navigator() { return *_navigator; }
  OverlayHost &overlay() { return *_overlay; }
  WidgetUiHost &uiHost() { return *_uiHost; }
  WindowButtons::Actions windowActions();

  // Shows the window (restored if minimised) and brings it to the front.
  void showAndFocus();
  // A start at login: the window stays in the tray until the user opens it, or is minimised
  // where there is no tray to open it from.
  void startInTray();
  // The close button: hides the window to the tray, or minimises it when there is no tray
  // to bring a hidden window back.
  void closeToTray();

protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  // The application's one style sheet, built for the window's scale.
  void _applyStyleSheet();

  static constexpr int kStartAtTheLatestMs = 200;

  bool _painted = false;
  OverlayHost *_overlay;
  Navigator *_navigator;
  std::unique_ptr<WidgetUiHost> _uiHost;
  std::unique_ptr<AppContext> _state;
};
