#pragma once

#include <QColor>
#include <QMargins>

// The account page: membership badge and tier pill, the rows' actions, the devices. Sizes in
// design units.
struct AccountStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor link;     // text actions ("Copy")
  QColor iconTint; // the eye and the pencil
  QColor pillFill; // the tier pill
  QColor pillText;
  QColor selfBadgeFill;
  QColor selfBadgeText;
  QColor signOut; // this device's button
  QColor remove;  // other devices' button, account deletion
  QColor divider;
  qreal columnWidth = 560;
  qreal deleteFont = 19; // the account deletion at the foot
  // The membership card.
  QMarginsF membershipPadding{20, 18, 16, 18};
  qreal membershipSpacing = 14;
  qreal badgeSize = 56;
  qreal nameSpacing = 4; // between the name and the membership line
  qreal nameFont = 22;
  qreal membershipFont = 17;
  qreal tierFont = 16;
  qreal tierRadius = 14;
  qreal tierPadY = 4;
  qreal tierPadX = 12;
  qreal chevronSize = 20;
  // The information card: device ID, username, password.
  QMarginsF infoPadding{20, 6, 12, 6};
  qreal infoRowHeight = 58;
  qreal infoRowSpacing = 8;
  qreal infoLabelWidth = 110;
  qreal infoLabelFont = 18;
  qreal infoValueFont = 19;
  qreal copyFont = 17;
  qreal iconButtonSize = 26; // the eye and the pencil
  // The devices card and its tiles.
  QMarginsF devicesPadding{20, 16, 12, 10};
  qreal devicesSpacing = 8;
  qreal deviceCountFont = 20;
  qreal deviceHeight = 76;
  qreal devicePadY = 8;
  qreal deviceSpacing = 14;
  qreal deviceSymbolSize = 48;
  qreal deviceTextSpacing = 2;  // between the title line and the ID
  qreal deviceTitleSpacing = 8; // between the title and the badge
  qreal deviceTitleFont = 19;
  qreal selfBadgeFont = 14;
  qreal selfBadgeRadius = 8;
  qreal selfBadgePadX = 8;
  qreal deviceIdFont = 16;
  qreal deviceActionFont = 16; // sign out, remove

  static AccountStyle standard();
  // The colour of a device kind: Windows, Mac, phone, Android, anything else.
  enum class DeviceKind { windows, mac, phone, android, other };
  static QColor deviceKindColour(DeviceKind kind);
};
