/*
 * Builds the standard look from the application's colours and the settings page's row padding and
 * fonts, so a change to those rows reaches the switches too.
 */
#include "page/switch_row_style.h"

#include "page/settings_style.h"

SwitchRowStyle SwitchRowStyle::standard()
{
  using namespace AppStyle;
  SwitchRowStyle style;
  style.card = sectionCard(10);
  style.title = textPrimary;
  style.detail = textSecondary;
  style.trackOn = brandStart;
  style.trackOff = fieldBorder;
  style.knob = surface;
  const SettingsStyle row = SettingsStyle::standard();
  style.padding = row.rowPadding;
  style.titleFont = row.nameFont;
  style.detailFont = row.valueFont;
  return style;
}
