/*
 * Fills in the plans page's colours, some from the shared AppStyle palette and some its own, while
 * the sizes keep the defaults written in the struct.
 */
#include "page/vip_style.h"

#include "ui/kit/app_style.h"

VipStyle VipStyle::standard()
{
  using namespace AppStyle;
  // The colour members have no defaults: one not assigned below stays an invalid QColor.
  VipStyle style;
  style.background = pageBackground;
  style.blackGoldStart = QColor(0x2B, 0x2B, 0x33);
  style.blackGoldEnd = QColor(0x4A, 0x47, 0x55);
  style.blackGoldText = QColor(0xF3, 0xD9, 0xA4);
  style.goldStart = QColor(0xF7, 0xC9, 0x6B);
  style.goldEnd = QColor(0xE9, 0xA8, 0x3A);
  style.goldText = QColor(0x5A, 0x36, 0x00);
  style.ribbon = QColor(0xFF, 0x5A, 0x3C);
  style.ribbonText = onBrand;
  style.title = textPrimary;
  style.price = QColor(0xE5, 0x48, 0x1F);
  style.note = textSecondary;
  style.noticeFill = QColor(0xFF, 0xF7, 0xE6);
  style.noticeText = QColor(0x8A, 0x5A, 0x00);
  style.noticeIcon = QColor(0xF0, 0x9A, 0x12);
  style.cardHover = brandTint;
  return style;
}
