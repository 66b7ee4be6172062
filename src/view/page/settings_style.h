#pragma once

#include <QMargins>

// The settings page: a column of setting cards, each its name over its value. Sizes in design
// units.
struct SettingsStyle
{
  qreal padding = 40; // around the column
  qreal rowGap = 20;
  qreal rowWidth = 350;
  qreal rowHeight = 60;
  qreal rowRadius = 10;
  QMarginsF rowPadding{16, 6, 12, 6};
  qreal nameFont = 19;
  qreal valueFont = 16;

  static SettingsStyle standard() { return {}; }
};
