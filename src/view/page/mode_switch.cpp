/*
 * Paints a two-position track with its knob and turns a click into a request instead of a change.
 * The owner answers the signal through setOn, which stores the value and sends the knob to the
 * matching end. paintEvent takes colours and picture from _on, but the knob's place from the knob
 * itself.
 */
#include "page/mode_switch.h"

#include <QPainter>

#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/switch_knob.h"

ModeSwitch::ModeSwitch(const LocationStyle &style, QWidget *parent) : CustomButton(parent), _style(style), _knob(new SwitchKnob(this, true))
{
  setObjectName(QStringLiteral("modeSwitch"));
  setFixedSize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, &ModeSwitch::toggleRequested);
}

QSize ModeSwitch::sizeHint() const
{
  return QSize(Scale::w(_style.switchWidth), Scale::w(_style.switchHeight));
}

void ModeSwitch::setOn(bool on)
{
  // A repeated value stops here, so the knob is not sent to an end it already has.
  if (on == _on) return;
  _on = on;
  _knob->moveTo(on);
}

void ModeSwitch::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pixel left free on each side holds the outer half (0.75) of the 1.5 wide focus ring.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  QColor fill = _on ? _style.trackOn : _style.trackOff;
  if (underMouse() || hasFocus()) fill = fill.lighter(108);
  painter.setPen(hasFocus() ? QPen(_style.focusRing, 1.5) : Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);

  const QRectF knob = _knob->rectIn(track, Scale::w(_style.knobInset));
  const qreal side = knob.width();
  if (_on) {
    painter.drawPixmap(knob.topLeft(), SvgIcon::pixmap(QStringLiteral("icon_smart"), knob.size().toSize()));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(_style.knob);
    painter.drawEllipse(knob);
    // The gauge keeps 0.6 of the knob's side: a 20 wide knob gives a pad of 4 and a 12 wide
    // picture.
    const qreal pad = side * 0.2;
    painter.drawPixmap(knob.adjusted(pad, pad, -pad, -pad).topLeft(),
                       SvgIcon::pixmap(QStringLiteral("icon_speed"), knob.adjusted(pad, pad, -pad, -pad).size().toSize(), _style.trackOn));
  }
}
