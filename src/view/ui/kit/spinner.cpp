/*
 * Draws a full track circle with a 100-degree arc over it that goes round once in 900 ms. The
 * animation is started and stopped by the show and hide events; each new value asks for a repaint,
 * and paintEvent() reads the angle straight from the animation.
 */
#include "ui/kit/spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit/scale.h"

Spinner::Spinner(double diameter, const AppStyle::SpinnerStyle &style, QWidget *parent)
    : QWidget(parent), _style(style), _turn(new QVariantAnimation(this))
{
  setObjectName(QStringLiteral("spinner"));
  setFixedSize(Scale::w(diameter), Scale::w(diameter));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _turn->setStartValue(0.0);
  _turn->setEndValue(360.0);
  _turn->setDuration(900);
  // A loop count of -1 repeats until stop().
  _turn->setLoopCount(-1);
  connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  _turn->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
  _turn->stop();
  QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal pen = std::max(1, Scale::w(_style.width));
  // A stroke is centred on its outline, so half the pen's width is taken off each side to keep it
  // from being cut at the widget's edge.
  const QRectF circle = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
  painter.setPen(QPen(_style.track, pen, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(circle);
  painter.setPen(QPen(_style.arc, pen, Qt::SolidLine, Qt::RoundCap));
  // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock; the minus sign
  // makes the arc turn clockwise. At 90 the start is -1440, six o'clock.
  painter.drawArc(circle, int(-_turn->currentValue().toReal() * 16), 100 * 16);
}
