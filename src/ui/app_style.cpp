/*
 * Builds the values behind cards, glows and gradients, and applies a background or a shadow to a
 * widget. The first four functions return fresh values and touch no widget; the last two change
 * the widget they are given.
 */
#include "ui/app_style.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace AppStyle {

Shadow cardShadow()
{
  // 4 % of 255 is 10.2, so the alpha becomes 10.
  return {QColor(0, 0, 0, qRound(255 * 0.04)), QPointF(0, 2), 10};
}

Shadow brandGlow()
{
  QColor color = brandStart;
  color.setAlphaF(0.22f);
  return {color, QPointF(0, 8), 16};
}

CardStyle sectionCard(qreal radius)
{
  return {Qt::white, radius, cardShadow()};
}

QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation)
{
  QLinearGradient gradient(rect.topLeft(), orientation == Qt::Horizontal ? rect.topRight() : rect.bottomLeft());
  gradient.setColorAt(0, brandStart);
  gradient.setColorAt(1, brandEnd);
  return gradient;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

void applyShadow(QWidget *widget, const Shadow &shadow)
{
  // The widget holds one graphics effect at a time: setting this one deletes an earlier one, and
  // the widget owns it.
  auto *effect = new QGraphicsDropShadowEffect(widget);
  effect->setColor(shadow.color);
  effect->setOffset(shadow.offset);
  effect->setBlurRadius(shadow.blur);
  widget->setGraphicsEffect(effect);
}

} // namespace AppStyle
