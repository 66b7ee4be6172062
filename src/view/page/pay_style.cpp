/*
 * Fills two button styles by position, so the order of values must match the style's fields; only
 * the colours differ.
 */
#include "page/pay_style.h"

AppStyle::FilledButtonStyle PayStyle::alipayButton()
{
  using namespace AppStyle;
  return {QColor(0x16, 0x77, 0xFF), QColor(0x16, 0x77, 0xFF), onBrand, white(40), QColor(0x00, 0x4C, 0xA8), 14};
}

AppStyle::FilledButtonStyle PayStyle::wechatPayButton()
{
  using namespace AppStyle;
  return {QColor(0x07, 0xC1, 0x60), QColor(0x07, 0xC1, 0x60), onBrand, white(40), QColor(0x04, 0x7A, 0x3C), 14};
}
