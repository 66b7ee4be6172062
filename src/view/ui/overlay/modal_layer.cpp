#include "ui/overlay/modal_layer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/scale.h"
#include "ui/kit/tab_stops.h"
#include "ui/overlay/modal_focus.h"

ModalLayer::ModalLayer(QWidget *window, bool dismissible, const AppStyle::DialogStyle &style)
    : QWidget(window), _style(style), _card(new QWidget(this)), _focus(new ModalFocus(this)), _dismissible(dismissible)
{
  setObjectName(QStringLiteral("modalLayer"));
  _card->setObjectName(QStringLiteral("dialogCard"));
  _card->setAttribute(Qt::WA_StyledBackground);
  setFocusPolicy(Qt::StrongFocus);
  // A dialog to assistive technology, named by its title (the subclass names it).
  AccessibleRoles::setRole(this, QAccessible::Dialog);
  hide();
  window->installEventFilter(this);
}

void ModalLayer::open()
{
  setGeometry(parentWidget()->rect());
  _card->setGeometry(cardGeometry());
  show();
  raise();
  QAccessibleEvent started(this, QAccessible::DialogStart);
  QAccessible::updateAccessibility(&started);
  _focus->take(initialFocus());
}

QWidget *ModalLayer::initialFocus() const
{
  const QList<QWidget *> stops = tabStops(_card);
  return stops.isEmpty() ? nullptr : stops.first();
}

void ModalLayer::finish(int result)
{
  if (_finished) return;
  _finished = true;
  _focus->release(); // before hiding, which would pass the focus on to whatever comes next
  QAccessibleEvent ended(this, QAccessible::DialogEnd);
  QAccessible::updateAccessibility(&ended);
  hide();
  emit finished(result);
  deleteLater();
}

QRect ModalLayer::cardGeometry() const
{
  QSize size = _card->sizeHint().expandedTo(_card->minimumSize()).boundedTo(_card->maximumSize());
  size.setWidth(std::min(size.width(), width()));
  if (_card->hasHeightForWidth()) size.setHeight(std::max(size.height(), _card->heightForWidth(size.width())));
  // Never taller than the window (less a margin): what does not fit scrolls inside the card,
  // and its buttons stay in view. The card's own minimum still holds in a tiny window.
  const int margin = Scale::h(24);
  size.setHeight(std::max(std::min(size.height(), height() - 2 * margin), _card->minimumSizeHint().height()));
  return QRect(QPoint((width() - size.width()) / 2, std::max(0, (height() - size.height()) / 2)), size);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.fillRect(rect(), _style.scrim);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
  event->accept();
  if (_dismissible && !_card->geometry().contains(event->position().toPoint())) finish(dismissed);
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape) {
    if (_dismissible) {
      finish(dismissed);
    } else if (const std::optional<int> result = escapeResult()) {
      finish(*result);
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
    setGeometry(parentWidget()->rect());
    _card->setGeometry(cardGeometry());
  }
  return QWidget::eventFilter(watched, event);
}
