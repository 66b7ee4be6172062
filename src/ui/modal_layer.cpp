/*
 * Covers a window with a dimmed layer, centres a card on it and reports one result. The
 * constructor leaves the layer hidden; open sizes, shows and focuses it, and the mouse and Escape
 * handlers lead to finish. An event filter on the window keeps the layer and its card fitted while
 * it is visible.
 */
#include "ui/modal_layer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/app_style.h"

ModalLayer::ModalLayer(QWidget *window, bool dismissible) : QWidget(window), _card(new QWidget(this)), _dismissible(dismissible)
{
  setObjectName(QStringLiteral("modalLayer"));
  _card->setObjectName(QStringLiteral("dialogCard"));
  _card->setAttribute(Qt::WA_StyledBackground);
  setFocusPolicy(Qt::StrongFocus);
  hide();
  window->installEventFilter(this);
}

void ModalLayer::open()
{
  // The layer gets its size first, because cardGeometry centres the card within it.
  setGeometry(parentWidget()->rect());
  _card->setGeometry(cardGeometry());
  show();
  raise();
  // The first control of the card takes the focus, so Tab walks the dialog.
  if (QWidget *first = _card->nextInFocusChain(); first && _card->isAncestorOf(first)) {
    first->setFocus(Qt::TabFocusReason);
  } else {
    // With no control of the card next in the chain, the layer itself takes the focus, so Escape
    // still reaches keyPressEvent.
    setFocus();
  }
}

void ModalLayer::finish(int result)
{
  if (_finished) return;
  _finished = true;
  hide();
  emit finished(result);
  // Deletion waits for the event loop, so receivers of finished can still read the dialog.
  deleteLater();
}

QRect ModalLayer::cardGeometry() const
{
  QSize size = _card->sizeHint().expandedTo(_card->minimumSize()).boundedTo(_card->maximumSize());
  size.setWidth(std::min(size.width(), width()));
  // Narrowing can wrap text onto more lines, so the height is asked for again at the final width.
  if (_card->hasHeightForWidth()) size.setHeight(std::max(size.height(), _card->heightForWidth(size.width())));
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.54)));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
  // Accepting the press, even on a layer that cannot be dismissed, keeps it from passing on to the
  // window.
  event->accept();
  if (_dismissible && !_card->geometry().contains(event->position().toPoint())) finish(dismissed);
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape) {
    if (_dismissible) finish(dismissed);
    // Escape is consumed even when it dismisses nothing.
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
