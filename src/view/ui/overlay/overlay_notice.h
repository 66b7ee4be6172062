#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/kit/pressable.h"
#include "ui/overlay/notice_look.h"

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

// One overlay notice: slides in from its own height above its place with an overshooting
// curve, rests, and leaves the same way when its timer fires, its close button is pressed or
// it is tapped (a tap first runs onTap). It is removed once, by whichever close finishes first.
// A sideways swipe only takes it out of view. Tab reaches it; Space, Return and Enter tap it.
class OverlayNotice : public QWidget, public Pressable
{
  Q_OBJECT
public:
  struct Timing
  {
    int durationMs = 30000; // how long it rests before it closes by itself
    int slideMs = 800;
  };

  OverlayNotice(QWidget *overlay, const NoticeLook &config, const QString &title, const QString &subtitle, QPoint offset, Timing timing,
                std::function<void()> onTap);

  // Its rules in the application's sheet: the texts and the close button, in the standard look.
  static QString sheetRules();

  // The close procedure: slide out, then remove. Later calls find it closing and do nothing.
  void close();
  bool isClosing() const { return _closing; }
  QPushButton *closeButton() const { return _closeButton; }
  // The tap on the notice's body.
  void tap();
  void press() override { tap(); }

signals:
  void removed();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void _place();
  void _remove();

  NoticeLook _config;
  QPoint _offset;
  std::function<void()> _onTap;
  QVariantAnimation *_controller;
  QTimer *_timer;
  QPushButton *_closeButton;
  qreal _value = 0;
  bool _closing = false;
  bool _removed = false;
  bool _swipedAway = false;
  QPoint _pressAt;
  int _dragX = 0;
};
