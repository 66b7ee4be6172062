#pragma once

#include <QtGlobal>

// The sign-in and sign-up pages, and the new-password page in their look: the logo, the fields
// and the main button in one column. Sizes in design units.
struct CredentialsStyle
{
  qreal columnWidth = 440;
  qreal spacing = 22;
  qreal topGap = 20;    // above the logo
  qreal barTopGap = 12; // above the logo under a header bar (the new-password page)
  qreal logoWidth = 130;
  qreal logoGap = 16;  // below the logo, on top of the spacing
  qreal submitGap = 8; // above the main button, on top of the spacing
  qreal linkFont = 19; // the link between sign-in and sign-up

  static CredentialsStyle standard() { return {}; }
};
