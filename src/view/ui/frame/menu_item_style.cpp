/*
 * Fills in the standard menu row look; the argument to white() rises from 14 idle to 36 under the
 * pointer to 72 selected.
 */
#include "ui/frame/menu_item_style.h"

#include "ui/kit/app_style.h"

MenuItemStyle MenuItemStyle::standard()
{
  using namespace AppStyle;
  MenuItemStyle style;
  style.fill = white(14);
  style.hoverFill = white(36);
  style.selectedFill = white(72);
  style.focusRing = white(160);
  style.tile = white(36);
  style.selectedTile = white(60);
  style.text = onBrand;
  style.idleTextOpacity = 0.86;
  style.dot = newMessageDot;
  style.radius = 12;
  style.tileRadius = 10;
  return style;
}
