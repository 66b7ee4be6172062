#pragma once

#include <QMargins>

// The report page: one card with the symbol, the explanation and the report button. Sizes in
// design units.
struct VpnLogStyle
{
  qreal margin = 32; // around the card
  qreal cardWidth = 440;
  QMarginsF cardPadding{32, 36, 32, 32};
  qreal spacing = 16;
  qreal iconSize = 56;
  qreal titleFont = 28;
  qreal textFont = 20;
  qreal buttonGap = 8; // above the button, on top of the spacing
  qreal buttonHeight = 64;
  qreal buttonFont = 22;
  qreal spinnerSize = 28; // in the button while the report is under way

  static VpnLogStyle standard() { return {}; }
};
