#pragma once

#include <QColor>

// A row of the menu column. Radii in design units.
struct MenuItemStyle
{
  QColor fill;      // not selected
  QColor hoverFill; // not selected, under the pointer or focused
  QColor selectedFill;
  QColor focusRing;
  QColor tile; // the square behind the icon
  QColor selectedTile;
  QColor text;
  qreal idleTextOpacity = 1; // the text of an item that is not selected
  QColor dot;
  qreal radius = 0;
  qreal tileRadius = 0;

  static MenuItemStyle standard();
};
