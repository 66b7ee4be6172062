#pragma once

#include "ui/kit/ui_host.h"

class Navigator;
class OverlayHost;

// The UI host of the window: navigation through its navigator, toasts, the loading indicator,
// dialogs and notices through its overlay, the browser and the clipboard of the desktop.
class WidgetUiHost : public UiHost
{
public:
  WidgetUiHost(Navigator &navigator, OverlayHost &overlay);

  void pushRoute(const QString &route) override;
  void replaceRoute(const QString &route) override;
  void resetToRoute(const QString &route) override;
  void popRoute() override;
  bool canPopRoute() const override;
  void toast(const QString &text) override;
  void showLoading() override;
  void dismissLoading() override;
  QCoro::Task<bool> alert(Alert alert) override;
  // A tap on the notice's body opens "/msg" on top of the current route.
  void notice(const QString &title, const QString &content) override;
  // Only http and https addresses reach the browser: an address from the service with another
  // scheme could start a program. Others are refused with a log line.
  void openUrl(const QUrl &url) override;
  void setClipboard(const QString &text) override;
  std::unique_ptr<Progress> progress(const QString &title, const QString &cancelText) override;
  // Only an existing folder: a file could be a program, and opening it would run it.
  void openFolder(const QString &path) override;

private:
  Navigator &_navigator;
  OverlayHost &_overlay;
};
