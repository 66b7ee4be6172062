/*
 * Draws a rounded card from a CardStyle. The drawing sits in a static function that takes its box
 * and state as arguments, so it needs no SectionCard; the widget itself paints with it neither lit
 * nor focused.
 */
#include "ui/kit/section_card.h"

#include <QPainter>

SectionCard::SectionCard(const AppStyle::CardStyle &style, QWidget *parent) : QWidget(parent), _style(style)
{
  AppStyle::applyShadow(this, style.shadow);
}

void SectionCard::paint(QPainter &painter, const QRectF &box, const AppStyle::CardStyle &style, bool lit, bool focused)
{
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(lit ? style.fill.darker(103) : style.fill);
  painter.drawRoundedRect(box, style.radius, style.radius);
  if (focused) {
    painter.setPen(QPen(style.focusRing, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1.5 wide and centred on its path, so moving the path in by half of that, 0.75,
    // keeps the whole ring inside the box.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), style.radius, style.radius);
  }
}

void SectionCard::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  paint(painter, rect(), _style, false, false);
}
