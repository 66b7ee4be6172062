/*
 * Supplies the two opaque colours that the invitation QR code uses.
 */
#include "page/qr_code_style.h"

QrCodeStyle QrCodeStyle::standard()
{
  return {QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)};
}
