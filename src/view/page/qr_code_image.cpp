#include "page/qr_code_image.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <memory>

#include <qrencode.h>

namespace {

struct QrCodeFree
{
  void operator()(QRcode *code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

// Which corners of a dark module are rounded: those whose two neighbours on that corner's
// sides are both light. A lone module becomes a circle, a run a pill, and neighbours join.
struct Corners
{
  bool topLeft, topRight, bottomRight, bottomLeft;
};

// One module's outline, clockwise on screen like every other, so that the whole symbol filled
// as one path with the winding rule is the union of its modules without seams between them.
void addModule(QPainterPath &path, const QRectF &cell, const Corners &round)
{
  const qreal m = cell.width();
  const qreal r = m / 2;
  const qreal x = cell.x();
  const qreal y = cell.y();
  path.moveTo(x + (round.topLeft ? r : 0), y);
  path.lineTo(x + m - (round.topRight ? r : 0), y);
  if (round.topRight) path.arcTo(QRectF(x + m - 2 * r, y, 2 * r, 2 * r), 90, -90);
  path.lineTo(x + m, y + m - (round.bottomRight ? r : 0));
  if (round.bottomRight) path.arcTo(QRectF(x + m - 2 * r, y + m - 2 * r, 2 * r, 2 * r), 0, -90);
  path.lineTo(x + (round.bottomLeft ? r : 0), y + m);
  if (round.bottomLeft) path.arcTo(QRectF(x, y + m - 2 * r, 2 * r, 2 * r), 270, -90);
  path.lineTo(x, y + (round.topLeft ? r : 0));
  if (round.topLeft) path.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
  path.closeSubpath();
}

} // namespace

QImage QrCodeImage::render(const QString &text, const QImage &centreIcon, const QrCodeStyle &style)
{
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return {};
  // Byte mode keeps the UTF-8 as it is; version 0 lets the library pick the smallest version,
  // and it picks the mask with the lowest penalty itself.
  const QrCodePtr code(QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_Q));
  if (!code) return {};

  const int width = code->width;
  const qreal module = qreal(size) / (width + 2 * quietModules);
  const qreal origin = quietModules * module;
  const int icon = iconSize();
  const QRectF iconRect((size - icon) / 2.0, (size - icon) / 2.0, icon, icon);
  const auto cellOf = [&](int col, int row) { return QRectF(origin + col * module, origin + row * module, module, module); };
  // Modules under the centre picture are left out, and count as light for their neighbours.
  const auto dark = [&](int col, int row) {
    if (col < 0 || row < 0 || col >= width || row >= width) return false;
    if (!(code->data[row * width + col] & 1)) return false;
    return centreIcon.isNull() || !cellOf(col, row).intersects(iconRect);
  };

  QPainterPath symbol;
  symbol.setFillRule(Qt::WindingFill);
  for (int row = 0; row < width; ++row) {
    for (int col = 0; col < width; ++col) {
      if (!dark(col, row)) continue;
      const bool up = dark(col, row - 1), down = dark(col, row + 1), left = dark(col - 1, row), right = dark(col + 1, row);
      addModule(symbol, cellOf(col, row), {!up && !left, !up && !right, !down && !right, !down && !left});
    }
  }

  QImage image(size, size, QImage::Format_RGB32);
  image.fill(style.light);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillPath(symbol, style.dark);
  if (!centreIcon.isNull()) painter.drawImage(iconRect, centreIcon);
  return image;
}

QByteArray QrCodeImage::png(const QString &text, const QImage &centreIcon, const QrCodeStyle &style)
{
  const QImage image = render(text, centreIcon, style);
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}
