#pragma once

#include <QColor>

// The invitation QR code: dark modules on a light square.
struct QrCodeStyle
{
  QColor dark;
  QColor light;

  // Black on white: what every scanner reads.
  static QrCodeStyle standard();
};
