#pragma once

#include <QList>
#include <QQueue>
#include <QStringList>

#include <memory>
#include <optional>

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
  QStringList openedFolders;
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
  void openFolder(const QString &path) override { openedFolders << path; }

  // The progress dialogs shown: their titles, whether they had Cancel, how far each got, and
  // whether it was closed. cancelProgressAt: the dialog presses Cancel once it has reached this.
  struct ProgressSeen
  {
    QString title;
    bool cancellable = false;
    qint64 done = 0;
    qint64 total = 0;
    bool closed = false;
  };
  QList<std::shared_ptr<ProgressSeen>> progressDialogs;
  std::optional<qint64> cancelProgressAt;
  std::unique_ptr<Progress> progress(const QString &title, const QString &cancelText) override
  {
    auto seen = std::make_shared<ProgressSeen>(ProgressSeen{title, !cancelText.isEmpty()});
    progressDialogs << seen;
    class Recorded : public Progress
    {
    public:
      Recorded(std::shared_ptr<ProgressSeen> seen, std::optional<qint64> cancelAt) : _seen(std::move(seen)), _cancelAt(cancelAt) {}
      void setProgress(qint64 done, qint64 total) override
      {
        _seen->done = done;
        _seen->total = total;
        if (_cancelAt && done >= *_cancelAt && _seen->cancellable && onCancel && !_cancelled) {
          _cancelled = true;
          onCancel();
        }
      }
      void close() override { _seen->closed = true; }

    private:
      std::shared_ptr<ProgressSeen> _seen;
      std::optional<qint64> _cancelAt;
      bool _cancelled = false;
    };
    return std::make_unique<Recorded>(seen, cancelProgressAt);
  }
  void setClipboard(const QString &text) override { clipboard = text; }
};
