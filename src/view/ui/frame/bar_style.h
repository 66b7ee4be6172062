#pragma once

#include <QColor>

#include "ui/kit/app_style.h"

// A bar on the brand gradient: the top bar and the page header bar.
struct BarStyle
{
  QColor text;
  QColor buttonHover;      // its tool buttons under the pointer or focused
  AppStyle::Shadow shadow; // none when the colour is invalid
  qreal iconSize = 0;      // its tool buttons' icons, in design units

  // The top bar, with a soft shadow below it.
  static BarStyle topBar();
  // A page's header bar: flat.
  static BarStyle appBar();
};
