#pragma once

#include <QAbstractButton>

#include "ui/frame/window_button_style.h"

// One of the window's own buttons at the right end of the top bar: 46 x 32 pixels with a
// 16-pixel symbol (not scaled). Whether the pointer is over it is Qt's to track (underMouse).
class WindowButton : public QAbstractButton
{
  Q_OBJECT
public:
  enum class Symbol { minimise, close };

  WindowButton(Symbol symbol, const QString &tooltip, const WindowButtonStyle &style = WindowButtonStyle::standard(),
               QWidget *parent = nullptr);

  bool isCloseButton() const { return _symbol == Symbol::close; }
  bool isHovered() const { return underMouse(); }
  QSize sizeHint() const override { return {46, 32}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  WindowButtonStyle _style;
  Symbol _symbol;
};
