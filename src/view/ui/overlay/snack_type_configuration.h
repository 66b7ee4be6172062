#pragma once

#include <QColor>

// The look of an overlay notice for one purpose. The one purpose in use is information.
struct SnackTypeConfiguration
{
  QColor backgroundColor;
  qreal radius = 10;
  // The standard information symbol, drawn in foreground.
  enum class Icon { information } icon = Icon::information;
  QColor foreground;     // the texts, the symbol and the close button's cross
  QColor closeFill;      // the round close button
  QColor closeHoverFill; // the same under the pointer or focused
};

enum class SnackPurpose { information };

SnackTypeConfiguration getPurposeDetails(SnackPurpose purpose = SnackPurpose::information);
