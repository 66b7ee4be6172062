/*
 * Paints a minimise or close symbol over a fill that appears under the pointer or with keyboard
 * focus. The symbol chosen at construction decides both the drawing and which hover colour is
 * used.
 */
#include "ui/frame/window_button.h"

#include <QPainter>

WindowButton::WindowButton(Symbol symbol, const QString &tooltip, const WindowButtonStyle &style, QWidget *parent)
    : QAbstractButton(parent), _style(style), _symbol(symbol)
{
  setFixedSize(sizeHint());
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover); // repainted when the pointer comes and goes
}

void WindowButton::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool lit = underMouse() || hasFocus();
  if (lit) painter.fillRect(rect(), isCloseButton() ? _style.closeHoverFill : _style.hoverFill);
  painter.setPen(QPen(_style.symbol, _style.symbolWidth, Qt::SolidLine, Qt::RoundCap));
  // The window's own chrome keeps its size whatever the scale.
  constexpr qreal symbolSize = 16;
  // In the 46 x 32 button the symbol's box runs from (15, 8) to (31, 24), so the minimise line
  // goes from x = 18 to 28 at y = 16.
  const QRectF symbol(QPointF((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0), QSizeF(symbolSize, symbolSize));
  if (_symbol == Symbol::minimise) {
    painter.drawLine(QPointF(symbol.left() + 3, symbol.center().y()), QPointF(symbol.right() - 3, symbol.center().y()));
  } else {
    // Taking 3.5 off each side leaves a 9 x 9 cross.
    const QRectF cross = symbol.adjusted(3.5, 3.5, -3.5, -3.5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
}
