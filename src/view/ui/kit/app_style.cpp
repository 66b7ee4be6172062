#include "ui/kit/app_style.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace AppStyle {

// White at alpha (0-255): the light fills and lines over the brand gradient.
QColor white(int alpha)
{
  return QColor(255, 255, 255, alpha);
}

// Takes an opacity from 0 to 1, unlike white(), which takes an alpha from 0 to 255. 0.04 becomes
// alpha 10 (10.2 rounded), 0.54 becomes 138 (137.7).
QColor black(qreal opacity)
{
  return QColor(0, 0, 0, qRound(255 * opacity));
}

Shadow cardShadow()
{
  return {black(0.04), QPointF(0, 2), 10};
}

Shadow brandGlow()
{
  // Works on a copy, because brandStart is a shared constant.
  QColor color = brandStart;
  color.setAlphaF(0.22f);
  return {color, QPointF(0, 8), 16};
}

CardStyle sectionCard(qreal radius)
{
  return {surface, radius, cardShadow(), brandStart};
}

SpinnerStyle whiteSpinner()
{
  return {white(70), onBrand, 3};
}

ActionButtonStyle actionButton()
{
  // The brand blue at 70 % opacity, so the background shows through a busy button.
  QColor busy = brandStart;
  busy.setAlphaF(0.7f);
  return {brandStart, brandHover, busy, onBrand, 12};
}

FieldStyle field()
{
  FieldStyle style;
  style.fill = QColor(0xF2, 0xF4, 0xF7);
  style.focusFill = QColor(0xEA, 0xEF, 0xF6);
  style.text = textPrimary;
  style.hint = textSecondary;
  style.icon = textSecondary;
  return style;
}

FilledButtonStyle primaryButton()
{
  return {brandStart, brandEnd, onBrand, white(40), QColor(0x00, 0x4C, 0xA8), 30};
}

CardRowStyle cardRow()
{
  return {};
}

QColor brandWash()
{
  QColor tile = brandStart;
  tile.setAlphaF(0.12f);
  return tile;
}

// Alpha is written as 0 to 255, as Qt style sheets accept it, and not as a fraction as on the web:
// onBrandHover gives rgba(255, 255, 255, 46).
QString css(const QColor &colour)
{
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation)
{
  // The end point differs from the start along one axis only, so the colour changes straight
  // across or straight down. The points are those of rect, so a resized area needs a new gradient.
  QLinearGradient gradient(rect.topLeft(), orientation == Qt::Horizontal ? rect.topRight() : rect.bottomLeft());
  gradient.setColorAt(0, brandStart);
  gradient.setColorAt(1, brandEnd);
  return gradient;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
  // Without this flag a child widget does not paint its palette's Window colour. The palette is
  // copied and changed in that one role, which keeps the others.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

void applyShadow(QWidget *widget, const Shadow &shadow)
{
  // Returns before touching the widget, so an effect set earlier stays in place.
  if (!shadow.color.isValid()) return;
  auto *effect = new QGraphicsDropShadowEffect(widget);
  effect->setColor(shadow.color);
  effect->setOffset(shadow.offset);
  effect->setBlurRadius(shadow.blur);
  // The widget takes ownership of the effect. It can hold only one, so a previous effect of any
  // kind is deleted here.
  widget->setGraphicsEffect(effect);
}

} // namespace AppStyle
