/*
 * Shows queued texts one at a time as labels over the window. show() enqueues and starts only when
 * no label is up; the end of each label's animation calls _next(), which takes the following text
 * or stops on an empty queue. _label is both the toast on screen and the mark that the queue is
 * busy.
 */
#include "ui/overlay/toast_queue.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

#include "ui/kit/announcer.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"

ToastQueue::ToastQueue(QWidget *window, Timing timing, QObject *parent) : QObject(parent), _window(window), _timing(timing)
{
  _window->installEventFilter(this);
}

void ToastQueue::show(const QString &text)
{
  _queue.enqueue(text);
  if (!_label) _next();
}

void ToastQueue::_next()
{
  if (_queue.isEmpty()) return;
  const QString text = _queue.dequeue();
  auto *label = new QLabel(text, _window);
  _label = label;
  label->setObjectName(QStringLiteral("toast"));
  label->setTextFormat(Qt::PlainText); // a toast carries the service's refusals
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(Scale::font(22));
  label->setAccessibleName(text);
  _place();

  auto *opacity = new QGraphicsOpacityEffect(label);
  opacity->setOpacity(0);
  label->setGraphicsEffect(opacity);
  // No start value is set, so each fade begins at the opacity it finds: 0 here, 1 for the fade
  // out. With the default timing a toast lives 200 + 2000 + 200 = 2400 ms.
  auto *fadeIn = new QPropertyAnimation(opacity, "opacity");
  fadeIn->setDuration(_timing.fadeMs);
  fadeIn->setEndValue(1.0);
  auto *fadeOut = new QPropertyAnimation(opacity, "opacity");
  fadeOut->setDuration(_timing.fadeMs);
  fadeOut->setEndValue(0.0);
  auto *life = new QSequentialAnimationGroup(label);
  life->addAnimation(fadeIn);
  life->addPause(_timing.showMs);
  life->addAnimation(fadeOut);
  connect(life, &QAbstractAnimation::finished, this, [this, label, text] {
    label->deleteLater();
    // deleteLater() only takes effect in the event loop, so the pointer is cleared here for show()
    // and current() to see the screen as free.
    _label = nullptr;
    emit gone(text);
    _next();
  });
  label->show();
  label->raise();
  life->start();
  Announcer::say(_window, text);
  emit shown(text);
}

// In a window 800 wide a toast wraps at 600, and one 300 wide sits at x = 250. The maximum is set
// before adjustSize(), which respects it.
void ToastQueue::_place()
{
  if (!_label) return;
  const int maxWidth = _window->width() * 3 / 4;
  _label->setMaximumWidth(maxWidth);
  _label->adjustSize();
  const QSize size = _label->size();
  _label->move((_window->width() - size.width()) / 2, _window->height() - size.height() - Scale::w(80));
}

bool ToastQueue::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == _window && event->type() == QEvent::Resize) _place();
  return QObject::eventFilter(watched, event);
}

QString ToastQueue::sheetRules()
{
  using AppSheet::px;
  return AppSheet::rule(
      QStringLiteral("QLabel#toast { color: TOASTTEXT; background: TOASTFILL; border-radius: TOASTROUND; padding: TOASTY TOASTX; }"),
      {{"TOASTTEXT", AppStyle::css(AppStyle::onBrand)},
       {"TOASTFILL", AppStyle::css(AppStyle::toastFill)},
       {"TOASTROUND", px(12)},
       {"TOASTY", px(12)},
       {"TOASTX", px(24)}});
}
