/*
 * Gives the two gradient bars their colours, shadow and icon size, in member order.
 */
#include "ui/frame/bar_style.h"

BarStyle BarStyle::topBar()
{
  using namespace AppStyle;
  return {onBrand, onBrandHover, Shadow{QColor(0, 0, 0, 40), QPointF(0, 2), 8}, 32};
}

BarStyle BarStyle::appBar()
{
  using namespace AppStyle;
  return {onBrand, white(40), Shadow{}, 28};
}
