#include "ui/kit/section_card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/press.h"

SectionCard::SectionCard(const AppStyle::CardStyle &style, bool pressable, QWidget *parent)
    : QWidget(parent), _style(style), _pressable(pressable)
{
  AppStyle::applyShadow(this, style.shadow);
  if (pressable) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover); // repainted when the pointer comes and goes
  }
}

void SectionCard::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QColor fill = _style.fill;
  if (_pressable && (underMouse() || hasFocus())) fill = fill.darker(103);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()), _style.radius, _style.radius);
  if (_pressable && hasFocus()) {
    painter.setPen(QPen(_style.focusRing, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), _style.radius, _style.radius);
  }
}

void SectionCard::press()
{
  if (_pressable) emit clicked();
}

void SectionCard::mouseReleaseEvent(QMouseEvent *event)
{
  if (_pressable && Press::isClick(event, this)) {
    press();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void SectionCard::keyPressEvent(QKeyEvent *event)
{
  if (_pressable && Press::isActivation(event)) {
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}
