#pragma once

#include <QColor>
#include <QMargins>

// The plans page: the two tier headers, the plan cards, the notice and the support button.
// Sizes in design units.
struct VipStyle
{
  QColor background;
  QColor blackGoldStart; // the Black Gold header, a dark gradient
  QColor blackGoldEnd;
  QColor blackGoldText;
  QColor goldStart; // the Gold VIP header, a golden gradient
  QColor goldEnd;
  QColor goldText;
  QColor ribbon; // the discount ribbon
  QColor ribbonText;
  QColor title;
  QColor price;
  QColor note; // the per-day note
  QColor noticeFill;
  QColor noticeText;
  QColor noticeIcon;
  QColor cardHover;
  QMarginsF padding{24, 24, 24, 16};
  qreal spacing = 16;                 // between the plans, the notice and the support row
  qreal tierGap = 16;                 // between the two tiers' columns
  qreal tierSpacing = 12;             // between a tier's header and its plans
  QMarginsF plansPadding{4, 2, 4, 8}; // room for the cards' shadows
  qreal planGap = 12;
  qreal emptyFont = 17; // the text shown while a tier has no plans
  // A tier's header.
  qreal headerHeight = 64;
  qreal headerPadX = 16;
  qreal headerSpacing = 10;
  qreal headerRadius = 14;
  qreal headerIconSize = 28;
  qreal headerFont = 22;
  // A plan card.
  qreal planHeight = 120; // at the least
  QMarginsF planPadding{14, 26, 14, 16};
  qreal planSpacing = 6;
  qreal planTitleFont = 20;
  qreal priceSpacing = 4; // between the unit and the amount
  qreal unitFont = 16;
  qreal priceFont = 34;
  qreal noteFont = 15;
  qreal ribbonFont = 14;
  qreal ribbonPadY = 3;
  qreal ribbonPadX = 10;
  // The notice and the support row.
  QMarginsF noticePadding{14, 10, 14, 10};
  qreal noticeSpacing = 10;
  qreal noticeRadius = 12;
  qreal noticeIconSize = 24;
  qreal noticeFont = 15;
  qreal contactSpacing = 10;
  qreal contactFont = 16;
  qreal supportIconSize = 22;
  qreal supportFont = 16;
  qreal supportRadius = 20;
  qreal supportPadY = 6;
  qreal supportPadX = 16;

  static VipStyle standard();
};
