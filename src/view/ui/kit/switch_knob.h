#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantAnimation>

class QWidget;

// The moving part of a two-position switch that its owner paints: where the knob stands between
// off (0) and on (1), slid there in 150 ms when the position changes on screen and put there at
// once while the switch is not shown, and the knob's square inside the track.
class SwitchKnob : public QObject
{
  Q_OBJECT
public:
  SwitchKnob(QWidget *owner, bool on);

  // Moves the knob to on's end or off's, repainting the owner as it goes, and tells assistive
  // technology that the owner's checked state changed.
  void moveTo(bool on);
  qreal at() const { return _at; }
  // The knob: a circle inset from the track's edges, at its place along the track.
  QRectF rectIn(const QRectF &track, qreal inset) const;

private:
  QWidget *_owner;
  qreal _at;
  QVariantAnimation _move;
};
