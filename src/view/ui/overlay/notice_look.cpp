/*
 * Takes the colours of a notice from the application's palette and sets its corner radius.
 */
#include "ui/overlay/notice_look.h"

#include "ui/kit/app_style.h"

NoticeLook NoticeLook::standard()
{
  NoticeLook look;
  look.backgroundColor = AppStyle::noticeBlue;
  look.radius = 10;
  look.foreground = AppStyle::onBrand;
  look.closeFill = AppStyle::onBrandHover;
  look.closeHoverFill = AppStyle::onBrandStrong;
  return look;
}
