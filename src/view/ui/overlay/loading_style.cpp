/*
 * Fills the loading indicator's look by position, so the values must keep the order of the
 * struct's fields.
 */
#include "ui/overlay/loading_style.h"

#include "ui/kit/app_style.h"

LoadingStyle LoadingStyle::standard()
{
  using namespace AppStyle;
  return {black(0.46), loadingPanel, white(60), onBrand, onBrand, 12, 5};
}
