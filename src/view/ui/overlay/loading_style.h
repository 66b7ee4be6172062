#pragma once

#include <QColor>

// The loading indicator. Sizes in design units.
struct LoadingStyle
{
  QColor scrim;
  QColor panel;
  QColor track; // the full circle under the turning arc
  QColor arc;
  QColor text;
  qreal panelRadius = 0;
  qreal arcWidth = 0;

  static LoadingStyle standard();
};
