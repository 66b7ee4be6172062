/*
 * Fills a DialogStyle from the application's palette; the padding and the font sizes keep the
 * defaults of the struct.
 */
#include "ui/overlay/dialog_style.h"

#include "ui/kit/app_style.h"

DialogStyle DialogStyle::standard()
{
  using namespace AppStyle;
  DialogStyle style;
  style.scrim = black(0.54);
  style.card = surface;
  style.title = textPrimary;
  style.content = textSecondary;
  // Qualified, because the bare name would find the struct's own member first.
  style.fieldBorder = AppStyle::fieldBorder;
  style.accent = brandStart;
  style.accentHover = brandHover;
  // The accent colour at alpha 20 of 255, a tint of about 8 %.
  style.accentWash = QColor(brandStart.red(), brandStart.green(), brandStart.blue(), 20);
  style.onAccent = onBrand;
  style.rowDivider = divider;
  style.rowHover = brandTint;
  style.radius = 16;
  style.smallRadius = 8;
  return style;
}
