#pragma once

#include <QPixmap>
#include <QWidget>

#include "page/home_style.h"
#include "page/turning_art.h"
#include "ui/kit/pressable.h"

// The connect area of the home page: four turning rings on the brand gradient around the state
// picture, with the state's label in a white-outlined pill below it. Rings 1 to 3 make one turn
// per period, ring 4 two. The rings turn only while someone can see them: they stop while the
// widget is hidden (another page on top), its window hidden or minimised, and go on from where
// they were. The turn keeps Qt's animation time, as every other motion of the interface does, so
// that one QAnimationDriver sets the pace of all of them. Paints only from its state. Pressed as a whole (the keyboard, assistive
// technology), it is a tap on the area: the centre's hidden gesture stays the pointer's.
class SeenWatch;

class ConnectRings : public QWidget, public Pressable
{
  Q_OBJECT
public:
  explicit ConnectRings(const HomeStyle &style = HomeStyle::standard(), QWidget *parent = nullptr);

  // The state picture (an image name, such as "icon_connect") and the label under it.
  void setLook(const QString &picture, const QString &label);
  QString picture() const { return _picture; }
  QString label() const { return _label; }
  // One turn of rings 1 to 3, in milliseconds; the turn goes on from its present angle.
  void setPeriodMs(int periodMs);
  int periodMs() const { return _periodMs; }
  // Where the turn is, from 0 to 1 (ring 4 is at twice that).
  qreal phase() const { return _phase; }
  bool isTurning() const;
  // The state picture's square, in this widget's coordinates.
  QRect centreRect() const;
  void press() override { Q_EMIT areaTapped(); }

Q_SIGNALS:
  // A tap (or Space/Return) on the area outside the centre picture.
  void areaTapped();
  // A tap on the centre picture.
  void centreTapped();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  class Turn;

  void _advance(int turnMs, int frame);
  void _updateTurning();
  void _renderPictures();
  QRect _artLogicalRect() const;
  void _renderCentre();
  void _renderLabel();
  int _ringSide() const;

  HomeStyle _style;
  QString _picture;
  QString _label;
  int _periodMs = 10000;
  qreal _phase = 0;
  Turn *_turn;
  int _turnMs = 0; // the turn's time at the last step
  int _frame = 0;  // and the frame it was in
  SeenWatch *_seen;
  // Rings 1 to 3 turn together: they are one layer of the turning art, ring 4 another, over
  // the brand gradient of the square they turn in (TurningArt): a frame is that square, made
  // anew, then the centre and the label drawn over it.
  TurningArt _art;
  QRect _artRect; // the square with 2 pixels of margin for the rings' smooth edge, in device pixels
  QPixmap _centre;
  QPixmap _labelPill; // the label in its outlined pill, drawn when the label changes
};
