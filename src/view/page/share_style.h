#pragma once

#include <QtGlobal>

// The share page: the offer card, the invitation figures and the two ways to share. Sizes in
// design units.
struct ShareStyle
{
  qreal columnWidth = 440;
  qreal cardGap = 16;
  qreal offerPadding = 24;
  qreal offerSpacing = 10;
  qreal giftSize = 64; // the gift's circle
  qreal giftIconSize = 32;
  qreal offerTitleFont = 19;
  qreal offerTextFont = 14;
  qreal inset = 20; // where the figures, the dividers and the actions start inside their cards
  qreal figuresPadY = 6;
  qreal figurePadY = 14; // above and below a figure's row
  qreal figureSpacing = 12;
  qreal figureFont = 16; // a figure's name and value
  qreal actionSpacing = 14;
  qreal actionIconSize = 20; // in its symbol tile

  static ShareStyle standard() { return {}; }
};
