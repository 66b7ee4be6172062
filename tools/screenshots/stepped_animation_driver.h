#pragma once

#include <QAnimationDriver>

class QVariantAnimation;

// Qt's animation time for the pictures: it stands still until step() moves it on, so that every
// motion of the interface (the connection rings, fades, slides, spinners) stands at the same
// point in every run, however fast the machine renders. Installed, it drives every animation of
// the process; the client itself keeps Qt's own driver.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
  explicit SteppedAnimationDriver(QObject *parent = nullptr);

  // Installs the driver. An endless animation runs from then on: with only animations' pauses
  // running (a toast resting between its fades), Qt would time them on the wall clock.
  void hold();
  // Moves the animation time on by ms and advances every running animation.
  void step(int ms);

  qint64 elapsed() const override;
  void start() override;

private:
  qint64 _now = 0;
  qint64 _startedAt = 0; // _now when Qt last started the driver
  QVariantAnimation *_keepRunning = nullptr;
};
