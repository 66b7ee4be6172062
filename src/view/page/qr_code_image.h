#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "page/qr_code_style.h"

// The invitation QR code as a picture: the text's UTF-8 bytes in byte mode at error correction
// level Q in the smallest version that holds them, dark modules drawn as joined rounded shapes
// on a white square with a quiet zone, and a picture (the application icon) in the centre over
// a gap in the modules. Level Q restores about a quarter of the codewords; the gap takes well
// under a tenth of the modules.
class QrCodeImage
{
public:
  static constexpr int size = 512;         // the picture's side, in pixels
  static constexpr int quietModules = 4;   // light modules around the symbol, inside the picture
  static constexpr double iconShare = 0.2; // the centre picture's side, as a share of size

  // The centre picture's side in pixels (102).
  static int iconSize() { return int(size * iconShare); }

  // The picture of text; null when text cannot be encoded (empty, or too long for a QR code).
  // A null centreIcon leaves the symbol whole.
  static QImage render(const QString &text, const QImage &centreIcon, const QrCodeStyle &style = QrCodeStyle::standard());
  // The same picture as PNG bytes; empty when there is none.
  static QByteArray png(const QString &text, const QImage &centreIcon, const QrCodeStyle &style = QrCodeStyle::standard());
};
