#pragma once

#include <QColor>

// The user card at the top of the menu column. Radii in design units.
struct UserCardStyle
{
  QColor name;
  QColor id;
  QColor hoverFill; // the whole card, under the pointer or focused
  QColor chipText;
  QColor chipFill;
  QColor chipHoverFill;
  qreal radius = 0;
  qreal chipRadius = 0;

  static UserCardStyle standard();
};
