/*
 * Runs Qt's animations on a counter moved by hand: step() raises it, and advance() has Qt read it
 * through elapsed().
 */
#include "stepped_animation_driver.h"

#include <QVariantAnimation>

SteppedAnimationDriver::SteppedAnimationDriver(QObject *parent) : QAnimationDriver(parent) {}

void SteppedAnimationDriver::hold()
{
  install();
  _keepRunning = new QVariantAnimation(this);
  _keepRunning->setStartValue(0);
  _keepRunning->setEndValue(1);
  _keepRunning->setDuration(1000);
  _keepRunning->setLoopCount(-1);
  _keepRunning->start();
}

void SteppedAnimationDriver::step(int ms)
{
  _now += ms;
  advance();
}

// Qt reads the time since it started the driver.
qint64 SteppedAnimationDriver::elapsed() const
{
  return _now - _startedAt;
}

void SteppedAnimationDriver::start()
{
  // Taken before the base class starts, so elapsed() counts from 0 again.
  _startedAt = _now;
  QAnimationDriver::start();
}
