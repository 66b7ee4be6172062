/*
 * Keeps the knob's position as a number from 0 to 1 that an animation moves, repainting the owner
 * at each step; rectIn() turns it into pixels when the owner paints.
 */
#include "ui/kit/switch_knob.h"

#include <QAccessible>
#include <QWidget>

SwitchKnob::SwitchKnob(QWidget *owner, bool on) : QObject(owner), _owner(owner), _at(on ? 1.0 : 0.0)
{
  _move.setDuration(150);
  _move.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    _at = value.toReal();
    _owner->update();
  });
}

void SwitchKnob::moveTo(bool on)
{
  QAccessible::State checked;
  // The event names the flag that changed, not its new value, so it is set for both directions.
  checked.checked = true;
  QAccessibleStateChangeEvent change(_owner, checked);
  QAccessible::updateAccessibility(&change);
  _move.stop();
  if (!_owner->isVisible()) {
    _at = on ? 1.0 : 0.0;
    _owner->update();
    return;
  }
  // Starting from the present place lets a switch reversed in mid-slide turn back without a jump.
  _move.setStartValue(_at);
  _move.setEndValue(on ? 1.0 : 0.0);
  _move.start();
}

QRectF SwitchKnob::rectIn(const QRectF &track, qreal inset) const
{
  const qreal side = track.height() - 2 * inset;
  // In a track 50 x 30 at left 0 with inset 3, the side is 24 and the travel 20, so x runs from 3
  // to 23.
  const qreal x = track.left() + inset + _at * (track.width() - 2 * inset - side);
  return QRectF(x, track.top() + inset, side, side);
}
