/*
 * Paints a rounded gradient button by hand over QAbstractButton, which supplies the pointer and
 * Space handling. The constructor takes the font and fixed height from Scale, and setDecorations()
 * stores what goes beside the label. Each repaint lays the button out from those fields:
 * background, veil, focus ring, then content.
 */
#include "ui/kit/filled_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

FilledButton::FilledButton(const QString &text, const AppStyle::FilledButtonStyle &style, QWidget *parent)
    : QAbstractButton(parent), _style(style)
{
  setText(text);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent() reads underMouse(), so the pointer coming or going has to cause a repaint.
  setAttribute(Qt::WA_Hover);
  setFont(Scale::font(22, QFont::DemiBold));
  setFixedHeight(Scale::w(60));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FilledButton::setDecorations(const QString &icon, bool forwardArrow)
{
  _icon = icon;
  _arrow = forwardArrow;
  // A repaint is enough: sizeHint() counts neither decoration.
  update();
}

QSize FilledButton::sizeHint() const
{
  return QSize(fontMetrics().horizontalAdvance(text()) + Scale::w(80), Scale::w(60));
}

void FilledButton::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // Capped at half the height, where the ends become half circles: a box 45 pixels high gets at
  // most 22.5.
  const qreal radius = std::min<qreal>(Scale::w(_style.radius), box.height() / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  QLinearGradient fill(box.topLeft(), box.topRight());
  fill.setColorAt(0, _style.start);
  fill.setColorAt(1, _style.end);
  painter.fillPath(shape, fill);
  if (isDown() || underMouse() || hasFocus()) painter.fillPath(shape, _style.hoverVeil);
  if (hasFocus()) {
    painter.setPen(QPen(_style.focusRing, 2));
    painter.drawPath(shape);
  }

  const int iconSize = Scale::w(28);
  const int inset = Scale::w(24);
  painter.setFont(font());
  painter.setPen(_style.text);
  if (_icon.isEmpty()) {
    painter.drawText(box, Qt::AlignCenter, text());
  } else {
    // Icon and label from the left, the arrow at the right end.
    const QRect iconBox(inset, (height() - iconSize) / 2, iconSize, iconSize);
    painter.drawPixmap(iconBox, SvgIcon::pixmap(_icon, iconBox.size(), _style.text));
    // In design units the label starts at 24 + 28 + 14 = 66 and stops 24 + 28 = 52 short of the
    // right edge, clear of the arrow's 24 + 24 = 48. That room is kept without an arrow too.
    const QRectF label = box.adjusted(inset + iconSize + Scale::w(14), 0, -(inset + iconSize), 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
  }
  if (_arrow) {
    const int arrowSize = Scale::w(24);
    const QRect arrowBox(width() - inset - arrowSize, (height() - arrowSize) / 2, arrowSize, arrowSize);
    painter.drawPixmap(arrowBox, SvgIcon::pixmap(QStringLiteral("icon_forward"), arrowBox.size(), _style.text));
  }
}

