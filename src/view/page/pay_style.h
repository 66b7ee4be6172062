#pragma once

#include <QMargins>

#include "ui/kit/app_style.h"

// The pay page: the chosen plan, the payment buttons and the buying notes. Sizes in design units.
struct PayStyle
{
  qreal columnWidth = 520;
  QMarginsF cardPadding{24, 18, 24, 18};
  qreal planSpacing = 6;
  qreal titleFont = 22;
  qreal priceSpacing = 4; // between the unit and the amount
  qreal unitFont = 18;
  qreal priceFont = 40;
  qreal noteFont = 16;
  qreal notesSpacing = 8;
  qreal notesTitleFont = 19;
  qreal notesFont = 16;

  static PayStyle standard() { return {}; }
  // The payment buttons.
  static AppStyle::FilledButtonStyle alipayButton();
  static AppStyle::FilledButtonStyle wechatPayButton();
};
