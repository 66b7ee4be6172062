#pragma once

#include <QColor>

#include "ui/kit/app_style.h"

// The menu column of the frame: the soft shadow to its right and the thin line under the user
// card.
struct MenuColumnStyle
{
  AppStyle::Shadow shadow;
  QColor divider;

  static MenuColumnStyle standard();
};
