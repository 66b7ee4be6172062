#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

#include "ui/frame/bar_style.h"
#include "ui/frame/window_buttons.h"

class QToolButton;

// The bar across the top of the frame: the drag area that moves the window (all but the
// rightmost 120 design units), the support symbol at the left, the logo and the application
// name in the centre, and the window buttons at the right, on the brand gradient.
class TopBarView : public QWidget
{
  Q_OBJECT
public:
  TopBarView(WindowButtons::Actions windowActions, std::function<void()> openSupport, const BarStyle &style = BarStyle::topBar(),
             QWidget *parent = nullptr);

  // Its rules in the application's sheet: the name and the support button, in the standard look.
  static QString sheetRules();

  WindowButtons *windowButtons() const { return _buttons; }
  QToolButton *supportButton() const { return _support; }
  // Whether a press at pos (in the bar) starts a window drag.
  bool isDragArea(const QPoint &pos) const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  // Made in this order, which is Tab's: Support, then the window's buttons, as they read.
  QToolButton *_support;
  WindowButtons *_buttons;
  bool _dragging = false;
  QPoint _grab; // the pointer's place in the window at the press
};
