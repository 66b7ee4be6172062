/*
 * Fills the page's colours from the application's shared palette; the sizes keep the defaults set
 * in the header.
 */
#include "page/location_style.h"

#include "ui/kit/app_style.h"

LocationStyle LocationStyle::standard()
{
  using namespace AppStyle;
  LocationStyle style;
  style.background = surface;
  style.text = textPrimary;
  style.secondaryText = textSecondary;
  style.tileHover = brandTint;
  style.focusRing = brandStart;
  style.trackOn = brandStart;
  style.trackOff = fieldBorder;
  style.knob = surface;
  style.checkOn = brandStart;
  style.checkOff = fieldBorder;
  style.helpFill = textSecondary;
  return style;
}
