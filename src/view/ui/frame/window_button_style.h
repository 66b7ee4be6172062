#pragma once

#include <QColor>

// A window button of the top bar (46 x 32 pixels, not scaled).
struct WindowButtonStyle
{
  QColor hoverFill;
  QColor closeHoverFill;
  QColor symbol;
  qreal symbolWidth = 1;

  static WindowButtonStyle standard();
};
