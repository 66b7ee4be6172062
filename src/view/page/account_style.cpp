/*
 * Fills the account page's colours, mostly from the shared AppStyle palette, leaving sizes at the
 * struct's defaults, and picks a colour for each device kind.
 */
#include "page/account_style.h"

#include "ui/kit/app_style.h"

AccountStyle AccountStyle::standard()
{
  using namespace AppStyle;
  AccountStyle style;
  style.background = settingsBackground;
  style.text = textPrimary;
  style.secondaryText = textSecondary;
  style.link = brandStart;
  style.iconTint = textSecondary;
  style.pillFill = QColor(0xFF, 0xF3, 0xD6);
  style.pillText = QColor(0x8A, 0x5A, 0x00);
  style.selfBadgeFill = brandWash();
  style.selfBadgeText = brandStart;
  style.signOut = textSecondary;
  style.remove = danger;
  // Must stay qualified: inside this struct, plain divider would find the member, not the palette
  // colour.
  style.divider = AppStyle::divider;
  return style;
}

QColor AccountStyle::deviceKindColour(DeviceKind kind)
{
  switch (kind) {
  case DeviceKind::windows:
    return QColor(0x00, 0x78, 0xD4); // Windows blue
  case DeviceKind::mac:
  case DeviceKind::phone:
    return QColor(0x1C, 0x1C, 0x1E); // near black
  case DeviceKind::android:
    return QColor(0x3D, 0xDC, 0x84); // Android green
  case DeviceKind::other:
    // Leaves the switch for the brand colour below; without a default label, compilers can warn
    // about an unhandled kind.
    break;
  }
  return AppStyle::brandStart;
}
