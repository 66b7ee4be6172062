#pragma once

#include <QtGlobal>

// The launch page: the mark and the slogan on the brand gradient. Sizes in design units.
struct LaunchStyle
{
  qreal markWidth = 192;
  qreal markHeight = 135;
  qreal sloganGap = 37; // between the mark and the slogan
  qreal sloganFont = 22;
  qreal latinLetterSpacing = 1; // the slogan in English
  qreal cjkLetterSpacing = 10;  // in Chinese

  static LaunchStyle standard() { return {}; }
};
