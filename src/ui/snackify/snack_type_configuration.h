#pragma once

#include <QColor>

// The look of an overlay notice for one purpose. The one purpose in use is information.
struct SnackTypeConfiguration
{
  QColor backgroundColor;
  qreal radius = 10;
  // The standard information symbol, drawn in white.
  enum class Icon { information } icon = Icon::information;
};

enum class SnackPurpose { information };

SnackTypeConfiguration getPurposeDetails(SnackPurpose purpose = SnackPurpose::information);
