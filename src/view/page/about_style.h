#pragma once

#include <QMargins>

// The about page: the application card, the update card and the links at the foot. Sizes in
// design units.
struct AboutStyle
{
  QMarginsF padding{24, 40, 24, 24}; // around the column of cards
  qreal columnWidth = 360;
  qreal cardGap = 12;
  qreal appCardRadius = 16;
  QMarginsF appCardPadding{20, 28, 20, 24};
  qreal appCardSpacing = 10;
  qreal iconSize = 72; // the application's icon
  qreal iconRadius = 18;
  qreal nameFont = 20;
  qreal versionFont = 14;
  qreal updatePadStart = 16; // the update card, before its symbol
  qreal updateSpacing = 12;
  qreal linkFont = 14;
  qreal linkDotFont = 16; // the dot between the links
  qreal linksBottom = 20; // below the links

  static AboutStyle standard() { return {}; }
};
