#pragma once

#include <QColor>

// The look of an overlay notice: a blue card with the information symbol.
struct NoticeLook
{
  QColor backgroundColor;
  qreal radius = 10;
  QColor foreground;     // the texts, the information symbol and the close button's cross
  QColor closeFill;      // the round close button
  QColor closeHoverFill; // the same under the pointer or focused

  static NoticeLook standard();
};
