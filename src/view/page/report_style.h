#pragma once

#include <QtGlobal>

// The report dialog, on a dialog's card: the hint, the issue chips, the remark and its counter.
// Sizes in design units.
struct ReportStyle
{
  qreal width = 600;
  qreal windowMargin = 40; // the least room left beside the card in a narrow window, both sides together
  qreal spacing = 16;
  qreal hintFont = 22;
  qreal chipFont = 20;
  qreal chipGap = 12; // between the chips, both ways
  qreal chipRadius = 20;
  qreal chipPadY = 8;
  qreal chipPadX = 18;
  qreal remarkFont = 22;
  qreal counterFont = 18;

  static ReportStyle standard() { return {}; }
};
