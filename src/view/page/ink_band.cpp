#include "page/ink_band.h"

#include <QImage>
#include <QList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace InkBand {

namespace {

// Smooth transformation may spread ink this far (logical pixels) beyond where it lies.
constexpr qreal kMargin = 1.5;

struct Annulus
{
  qreal inner;
  qreal outer;
};

// The spans of one row [y, y + 1) relative to the centre's row, that an annulus reaches, added to
// spans (left, right) in absolute coordinates.
void rowSpans(const Annulus &annulus, int y, QPointF centre, std::vector<std::pair<int, int>> &spans)
{
  // The row's widest reach is at its edge nearer the centre, its narrowest hole at the farther.
  const qreal nearY = (y <= 0 && y + 1 >= 0) ? 0.0 : std::min(std::abs(qreal(y)), std::abs(qreal(y + 1)));
  const qreal farY = std::max(std::abs(qreal(y)), std::abs(qreal(y + 1)));
  if (nearY > annulus.outer) return;
  const qreal outerX = std::sqrt(annulus.outer * annulus.outer - nearY * nearY);
  const int left = int(std::floor(centre.x() - outerX));
  const int right = int(std::ceil(centre.x() + outerX));
  if (farY >= annulus.inner) {
    spans.emplace_back(left, right);
    return;
  }
  // The row crosses the hole: two pieces, each from the outer edge to the hole's edge.
  const qreal innerX = std::sqrt(annulus.inner * annulus.inner - farY * farY);
  const int holeLeft = int(std::floor(centre.x() - innerX)) + 1;
  const int holeRight = int(std::ceil(centre.x() + innerX)) - 1;
  if (holeRight <= holeLeft) {
    spans.emplace_back(left, right);
    return;
  }
  spans.emplace_back(left, holeLeft);
  spans.emplace_back(holeRight, right);
}

} // namespace

QRegion around(const QPixmap &picture, QPointF centre)
{
  if (picture.isNull()) return {};
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const qreal ratio = picture.devicePixelRatio();
  const qreal middleX = (image.width() - 1) / 2.0;
  const qreal middleY = (image.height() - 1) / 2.0;
  // Which whole radii (device pixels) hold ink: the rings of a picture lie in a few thin bands
  // with empty space between them, which need not be turned.
  std::vector<bool> inked(size_t(std::hypot(middleX, middleY)) + 2, false);
  for (int y = 0; y < image.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) != 0) inked[size_t(std::hypot(x - middleX, y - middleY))] = true;
    }
  }
  std::vector<Annulus> annuli;
  for (size_t r = 0; r < inked.size(); ++r) {
    if (!inked[r]) continue;
    size_t end = r;
    while (end + 1 < inked.size() && inked[end + 1])
      ++end;
    const Annulus annulus{std::max(0.0, qreal(r) / ratio - kMargin), qreal(end + 1) / ratio + kMargin};
    // Annuli whose margins meet are one.
    if (!annuli.empty() && annulus.inner <= annuli.back().outer)
      annuli.back().outer = annulus.outer;
    else
      annuli.push_back(annulus);
    r = end;
  }
  if (annuli.empty()) return {};

  const qreal outer = annuli.back().outer;
  QList<QRect> rects;
  std::vector<std::pair<int, int>> spans;
  for (int y = int(std::floor(-outer)); y <= int(std::ceil(outer)); ++y) {
    spans.clear();
    for (const Annulus &annulus : annuli)
      rowSpans(annulus, y, centre, spans);
    std::sort(spans.begin(), spans.end());
    const int top = int(std::floor(centre.y())) + y;
    // Touching or overlapping spans become one rectangle: a region's rectangles must not overlap.
    for (size_t i = 0; i < spans.size();) {
      int left = spans[i].first;
      int right = spans[i].second;
      for (++i; i < spans.size() && spans[i].first <= right; ++i)
        right = std::max(right, spans[i].second);
      rects << QRect(left, top, right - left, 1);
    }
  }
  QRegion band;
  band.setRects(rects.constData(), int(rects.size()));
  return band;
}

} // namespace InkBand
