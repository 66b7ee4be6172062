/*
 * Builds the look of a notice; the purpose argument is not read, so each call gives the same
 * colours, radius and symbol.
 */
#include "ui/overlay/snack_type_configuration.h"

#include "ui/kit/app_style.h"

SnackTypeConfiguration getPurposeDetails(SnackPurpose)
{
  SnackTypeConfiguration config;
  config.backgroundColor = AppStyle::noticeBlue;
  config.radius = 10;
  config.icon = SnackTypeConfiguration::Icon::information;
  config.foreground = AppStyle::onBrand;
  config.closeFill = AppStyle::onBrandHover;
  config.closeHoverFill = AppStyle::onBrandStrong;
  return config;
}
