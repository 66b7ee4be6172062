#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

// How code without widgets reaches the user: navigation, toasts, the loading indicator,
// OK/Cancel dialogs, the overlay notice, the browser and the clipboard. The widgets shell
// implements it; tests use a recording fake that scripts the answers of dialogs.
class UiHost
{
public:
  struct Alert
  {
    QString title;
    QString content;
    QString okText;
    QString cancelText;       // empty: the dialog has no Cancel button
    bool dismissible = true;  // false: only the buttons close it
    bool destructive = false; // OK does what cannot be undone: the dialog opens on Cancel
  };

  virtual ~UiHost() = default;

  // Named routes, such as "/home" or "/login".
  virtual void pushRoute(const QString &route) = 0;
  virtual void replaceRoute(const QString &route) = 0;
  virtual void resetToRoute(const QString &route) = 0; // drops every route below
  virtual void popRoute() = 0;
  // Whether a route lies below the current one (a page opened from the menu has none).
  virtual bool canPopRoute() const = 0;

  // A short message at the bottom centre for 2 s; toasts queue.
  virtual void toast(const QString &text) = 0;
  virtual void showLoading() = 0;
  virtual void dismissLoading() = 0;

  // True for OK, false for Cancel or a dismissal.
  virtual QCoro::Task<bool> alert(Alert alert) = 0;
  // The overlay notice that slides in (a new service message).
  virtual void notice(const QString &title, const QString &content) = 0;

  // A dialog showing work under way, until close(): the owner sets how far it is; Cancel (there
  // is none when cancelText is empty) or Escape calls onCancel, and the dialog goes.
  class Progress
  {
  public:
    virtual ~Progress() = default;
    virtual void setProgress(qint64 done, qint64 total) = 0; // total <= 0: how far is unknown
    virtual void close() = 0;
    std::function<void()> onCancel;
  };
  virtual std::unique_ptr<Progress> progress(const QString &title, const QString &cancelText) = 0;

  virtual void openUrl(const QUrl &url) = 0;
  // Shows a folder of this computer in the file manager (a downloaded update to install by hand).
  virtual void openFolder(const QString &path) = 0;
  virtual void setClipboard(const QString &text) = 0;
};
