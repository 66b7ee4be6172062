/*
 * Gives the same blue information look whatever purpose is passed.
 */
#include "ui/snackify/snack_type_configuration.h"

#include "ui/app_style.h"

SnackTypeConfiguration getPurposeDetails(SnackPurpose)
{
  return SnackTypeConfiguration{AppStyle::noticeBlue, 10, SnackTypeConfiguration::Icon::information};
}
