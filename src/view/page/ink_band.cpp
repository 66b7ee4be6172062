/*
 * Measures how near to and how far from its middle a picture has ink, then builds that ring as a
 * region row by row. The scan works in device pixels, the rows in logical ones, and the device
 * pixel ratio converts between them. A region made here can then be cut up by pieces.
 */
#include "page/ink_band.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace InkBand {

QRegion around(const QPixmap &picture, QPointF centre)
{
  if (picture.isNull()) return {};
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const qreal ratio = picture.devicePixelRatio();
  // Distances are taken between pixel centres: in a picture 4 pixels wide the middle is 1.5,
  // between the second and the third.
  const qreal middleX = (image.width() - 1) / 2.0;
  const qreal middleY = (image.height() - 1) / 2.0;
  qreal nearest = image.width() + image.height();
  qreal farthest = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      const qreal r = std::hypot(x - middleX, y - middleY);
      nearest = std::min(nearest, r);
      farthest = std::max(farthest, r);
    }
  }
  if (farthest < 0) return {};
  const qreal inner = std::max(0.0, nearest / ratio - 1.5);
  const qreal outer = farthest / ratio + 1.5;
  QRegion band;
  for (int y = int(std::floor(-outer)); y <= int(std::ceil(outer)); ++y) {
    // The row spans [y, y + 1): its widest reach is at the row edge nearer the centre.
    const qreal nearY = (y <= 0 && y + 1 >= 0) ? 0.0 : std::min(std::abs(qreal(y)), std::abs(qreal(y + 1)));
    const qreal farY = std::max(std::abs(qreal(y)), std::abs(qreal(y + 1)));
    if (nearY > outer) continue;
    const qreal outerX = std::sqrt(outer * outer - nearY * nearY);
    const int top = int(std::floor(centre.y())) + y;
    const int left = int(std::floor(centre.x() - outerX));
    const int right = int(std::ceil(centre.x() + outerX));
    if (farY >= inner) {
      band += QRect(left, top, right - left, 1);
      continue;
    }
    // The row crosses the hole: two pieces, each from the outer edge to the hole's edge.
    const qreal innerX = std::sqrt(inner * inner - farY * farY);
    // The hole is rounded inwards so that pixels partly in the band stay in it. With centre x 20,
    // outer 10, inner 5 and y = 3, outerX is 9.54 and innerX is 3: the row runs from 10 to 30, the
    // hole from 18 to 22.
    const int holeLeft = int(std::floor(centre.x() - innerX)) + 1;
    const int holeRight = int(std::ceil(centre.x() + innerX)) - 1;
    if (holeRight <= holeLeft) {
      band += QRect(left, top, right - left, 1);
      continue;
    }
    band += QRect(left, top, holeLeft - left, 1);
    band += QRect(holeRight, top, right - holeRight, 1);
  }
  return band;
}

QList<QRegion> pieces(const QRegion &region, int maxRects)
{
  QList<QRegion> result;
  const int size = int(region.rectCount());
  const QRect *rects = region.begin();
  // maxRects must be positive, or the loop would not move on. Ten rectangles with a maxRects of 4
  // give pieces of 4, 4 and 2.
  for (int first = 0; first < size; first += maxRects) {
    QRegion piece;
    piece.setRects(rects + first, std::min(maxRects, size - first));
    result << piece;
  }
  return result;
}

} // namespace InkBand
