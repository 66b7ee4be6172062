/*
 * Binds the home page's colours and the pill's shadow to the application's palette; the sizes keep
 * the defaults written in the struct.
 */
#include "page/home_style.h"

HomeStyle HomeStyle::standard()
{
  using namespace AppStyle;
  HomeStyle style;
  style.text = onBrand;
  style.pillOutline = onBrand;
  style.pillFill = surface;
  style.pillText = textPrimary;
  style.pillHover = brandTint;
  style.trafficFill = onBrandHover;
  style.barFill = surface;
  style.barText = textPrimary;
  style.button = brandStart;
  style.buttonHover = brandHover;
  style.buttonText = onBrand;
  style.pillShadow = brandGlow();
  return style;
}
