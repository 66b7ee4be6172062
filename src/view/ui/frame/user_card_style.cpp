/*
 * Fills in the standard user card look; the chip's fill goes from white(56) to white(96) under the
 * pointer.
 */
#include "ui/frame/user_card_style.h"

#include "ui/kit/app_style.h"

UserCardStyle UserCardStyle::standard()
{
  using namespace AppStyle;
  UserCardStyle style;
  style.name = onBrand;
  style.id = white(220);
  style.hoverFill = white(24);
  style.chipText = onBrand;
  style.chipFill = white(56);
  style.chipHoverFill = white(96);
  style.radius = 12;
  style.chipRadius = 12;
  return style;
}
