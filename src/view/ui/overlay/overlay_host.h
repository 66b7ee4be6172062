#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "ui/overlay/app_dialog.h"

class ActionSheet;
class LoadingMask;
class OverlayNotice;
class ToastQueue;
class QWidget;

// The layer above every page of a window: toasts, the loading indicator, overlay notices and
// the window's dialogs, so that code without a page of its own can show them.
class OverlayHost : public QObject
{
  Q_OBJECT
public:
  // timeScale shortens every duration (tests run the 2-second toasts on a faster clock).
  explicit OverlayHost(QWidget *window, double timeScale = 1.0);

  // The overlay's rules in the application's sheet: the modal cards', the notices' and the toasts'.
  static QString sheetRules();

  QWidget *window() const { return _window; }
  double timeScale() const { return _timeScale; }
  int scaled(int ms) const;

  void toast(const QString &text);
  ToastQueue *toasts() const { return _toasts; }

  void showLoading();
  // Closes the loading indicator when one is shown; otherwise nothing.
  void dismissLoading();
  LoadingMask *loading() const { return _loading; }

  // The new-message notice: 30 s, full width, its top 40 design units down (the window has no
  // status bar above it); a tap on its body runs onTap.
  OverlayNotice *notice(const QString &title, const QString &content, std::function<void()> onTap);
  // The same once the window is seen: at once when it shows, else when it is next shown or
  // restored (a window hidden in the tray or minimised would use the notice up unseen). A later
  // notice waiting replaces an earlier one.
  void noticeWhenSeen(const QString &title, const QString &content, std::function<void()> onTap);

  // Opens a dialog and completes with its result (AppDialog::accepted, rejected or
  // ModalLayer::dismissed); the text of a text-input dialog goes to text when given.
  QCoro::Task<int> dialog(AppDialog::Options options, QString *text = nullptr);
  // Opens an action sheet and completes with the chosen index or ModalLayer::dismissed.
  QCoro::Task<int> actionSheet(QString title, QStringList actions, QString cancelText, int current = -1);
  // Opens a layer made by the caller (a dialog of its own) and completes with its result. The
  // layer deletes itself later, so a caller that reads it afterwards keeps a QPointer to it.
  QCoro::Task<int> open(ModalLayer *layer);
  // The dialog or sheet on top, if any.
  ModalLayer *topLayer() const;

signals:
  void layerOpened(ModalLayer *layer);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool _windowSeen() const;
  struct PendingNotice
  {
    QString title;
    QString content;
    std::function<void()> onTap;
  };
  std::optional<PendingNotice> _pendingNotice;
  QWidget *_window;
  double _timeScale;
  ToastQueue *_toasts;
  LoadingMask *_loading;
  QList<QPointer<ModalLayer>> _layers;
};
