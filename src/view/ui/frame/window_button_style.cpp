/*
 * Builds the standard window button look, its values in field order.
 */
#include "ui/frame/window_button_style.h"

#include "ui/kit/app_style.h"

WindowButtonStyle WindowButtonStyle::standard()
{
  using namespace AppStyle;
  return {onBrandHover, danger, onBrand, 1.4};
}
