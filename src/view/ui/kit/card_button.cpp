/*
 * Hands the whole rectangle to SectionCard::paint, with pointer and focus state read afresh at
 * each repaint, never stored.
 */
#include "ui/kit/card_button.h"

#include <QPainter>

#include "ui/kit/section_card.h"

CardButton::CardButton(const AppStyle::CardStyle &style, QWidget *parent) : CustomButton(parent), _style(style)
{
  AppStyle::applyShadow(this, style.shadow);
}

void CardButton::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  SectionCard::paint(painter, rect(), _style, underMouse() || hasFocus(), hasFocus());
}
