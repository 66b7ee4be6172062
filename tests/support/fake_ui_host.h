#pragma once

#include <QList>
#include <QQueue>
#include <QStringList>

#include "ui/kit/ui_host.h"

// Records what is asked of the screen; dialogs answer from a script (default OK).
class FakeUiHost : public UiHost
{
public:
  QStringList routes; // "push /x", "replace /x", "reset /x", "pop"
  QStringList toasts;
  QList<Alert> alerts;
  QQueue<bool> alertAnswers; // answers for the next dialogs; OK when empty
  QStringList notices;       // "title|content"
  QList<QUrl> openedUrls;
  QString clipboard;
  bool routeBelow = true; // what canPopRoute answers
  int loadingShown = 0;
  int loadingDismissed = 0;

  void pushRoute(const QString &route) override { routes << QStringLiteral("push ") + route; }
  void replaceRoute(const QString &route) override { routes << QStringLiteral("replace ") + route; }
  void resetToRoute(const QString &route) override { routes << QStringLiteral("reset ") + route; }
  void popRoute() override { routes << QStringLiteral("pop"); }
  bool canPopRoute() const override { return routeBelow; }
  void toast(const QString &text) override { toasts << text; }
  void showLoading() override { ++loadingShown; }
  void dismissLoading() override { ++loadingDismissed; }
  QCoro::Task<bool> alert(Alert alert) override
  {
    alerts << alert;
    co_return alertAnswers.isEmpty() ? true : alertAnswers.dequeue();
  }
  void notice(const QString &title, const QString &content) override { notices << title + QLatin1Char('|') + content; }
  void openUrl(const QUrl &url) override { openedUrls << url; }
  void setClipboard(const QString &text) override { clipboard = text; }
};
