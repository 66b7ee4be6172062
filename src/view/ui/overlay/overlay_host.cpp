/*
 * Puts toasts, the loading mask, notices and modal layers over one window on behalf of its
 * callers. dialog() and actionSheet() build a layer and pass it to open(), which shows it and
 * suspends the coroutine until the finished signal delivers the result. A notice for a window that
 * cannot be seen waits in _pendingNotice until the event filter notices the window coming up. The
 * durations set here go through scaled(), so one factor stretches or shortens them together.
 */
#include "ui/overlay/overlay_host.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include "ui/kit/announcer.h"
#include "ui/kit/scale.h"
#include "ui/overlay/action_sheet.h"
#include "ui/overlay/loading_mask.h"
#include "ui/overlay/overlay_notice.h"
#include "ui/overlay/progress_dialog.h"
#include "ui/overlay/toast_queue.h"

OverlayHost::OverlayHost(QWidget *window, double timeScale)
    : QObject(window), _window(window), _timeScale(timeScale),
      _toasts(new ToastQueue(window, ToastQueue::Timing{scaled(200), scaled(2000)}, this)), _loading(new LoadingMask(window, scaled(200)))
{}

int OverlayHost::scaled(int ms) const
{
  // A small factor would cut a duration to 0: 200 * 0.001 = 0.2 becomes 0 as an int, and 1 ms is
  // used instead.
  return std::max(1, int(ms * _timeScale));
}

void OverlayHost::toast(const QString &text)
{
  _toasts->show(text);
}

void OverlayHost::showLoading()
{
  _loading->open();
}

void OverlayHost::dismissLoading()
{
  _loading->close();
}

OverlayNotice *OverlayHost::notice(const QString &title, const QString &content, std::function<void()> onTap)
{
  OverlayNotice *shown = new OverlayNotice(_window, NoticeLook::standard(), title, content, QPoint(0, Scale::w(40)),
                                           OverlayNotice::Timing{scaled(30000), scaled(800)}, std::move(onTap));
  Announcer::say(_window, content.isEmpty() ? title : title + QStringLiteral(": ") + content);
  return shown;
}

void OverlayHost::noticeWhenSeen(const QString &title, const QString &content, std::function<void()> onTap)
{
  if (_windowSeen()) {
    notice(title, content, std::move(onTap));
    return;
  }
  // The filter is needed once for however many notices wait: a later one replaces the earlier, so
  // only the newest appears.
  if (!_pendingNotice) _window->installEventFilter(this);
  _pendingNotice = PendingNotice{title, content, std::move(onTap)};
}

bool OverlayHost::_windowSeen() const
{
  // Qt still counts a minimised window as visible, so both tests are needed.
  return _window->isVisible() && !_window->isMinimized();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == _window && _pendingNotice &&
      (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowActivate)) {
    // After the event has done its work: the window is shown, or restored, by then.
    QTimer::singleShot(0, this, [this] {
      // Showing a window can send several of these events, each queuing a call; the first shows
      // the notice and the others find nothing pending. If the window is still unseen, the notice
      // goes on waiting.
      if (!_pendingNotice || !_windowSeen()) return;
      PendingNotice pending = std::move(*_pendingNotice);
      _pendingNotice.reset();
      _window->removeEventFilter(this);
      notice(pending.title, pending.content, std::move(pending.onTap));
    });
  }
  return QObject::eventFilter(watched, event);
}

// options is taken by value, so the coroutine keeps its own copy while suspended. text is written
// after the wait and must stay valid until then.
QCoro::Task<int> OverlayHost::dialog(AppDialog::Options options, QString *text)
{
  QPointer<AppDialog> layer = new AppDialog(_window, options);
  const int result = co_await open(layer);
  // The layer deletes itself after finishing; if it is already gone, *text keeps its former value.
  if (text && layer) *text = layer->text();
  co_return result;
}

QCoro::Task<int> OverlayHost::actionSheet(QString title, QStringList actions, QString cancelText, int current)
{
  co_return co_await open(new ActionSheet(_window, title, actions, cancelText, current));
}

QCoro::Task<int> OverlayHost::open(ModalLayer *layer)
{
  // Deleted layers leave null entries behind; clearing them at each opening keeps the list from
  // growing.
  _layers.removeIf([](const QPointer<ModalLayer> &gone) { return gone.isNull(); });
  _layers << layer;
  layer->open();
  emit layerOpened(layer);
  // finished fires once, just before the layer deletes itself later.
  co_return co_await qCoro(layer, &ModalLayer::finished);
}

ModalLayer *OverlayHost::topLayer() const
{
  for (auto it = _layers.crbegin(); it != _layers.crend(); ++it) {
    // A finished layer is hidden but stays in the list until it is deleted, so a non-null entry
    // alone does not mean it is up. The search runs from the newest back.
    if (*it && (*it)->isVisible()) return *it;
  }
  return nullptr;
}

QString OverlayHost::sheetRules()
{
  return ModalLayer::sheetRules() + OverlayNotice::sheetRules() + ToastQueue::sheetRules() + ProgressDialog::sheetRules();
}
