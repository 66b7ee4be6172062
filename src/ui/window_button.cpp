/*
 * Draws a fixed-size window button with a minimise line or a close cross, and lights it under the
 * pointer or with the focus. The enter and leave handlers keep the hover flag and request the
 * repaint; clicks are left to QAbstractButton.
 */
#include "ui/window_button.h"

#include <QPainter>

#include "ui/app_style.h"

WindowButton::WindowButton(Symbol symbol, const QString &tooltip, QWidget *parent) : QAbstractButton(parent), _symbol(symbol)
{
  setFixedSize(46, 32);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void WindowButton::enterEvent(QEnterEvent *event)
{
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent *event)
{
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool lit = _hovered || hasFocus();
  // Unlit, no background is drawn and the bar behind shows through. Lit, the close button turns
  // red and the other one pale white.
  if (lit) painter.fillRect(rect(), isCloseButton() ? AppStyle::danger : QColor(255, 255, 255, 46));
  painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
  // In 46 x 32 the symbol's square starts at (15, 8), since (46 - 16) / 2 = 15 and (32 - 16) / 2 =
  // 8.
  const QRectF symbol(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), QSizeF(16, 16));
  if (_symbol == Symbol::minimise) {
    painter.drawLine(QPointF(symbol.left() + 3, symbol.center().y()), QPointF(symbol.right() - 3, symbol.center().y()));
  } else {
    // The inset leaves a cross of 9 x 9, as 16 - 2 * 3.5 = 9.
    const QRectF cross = symbol.adjusted(3.5, 3.5, -3.5, -3.5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
}
