#include "page/turning_art.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace {

// Transparent pixels around each picture: a sample near its edge reads no pixel outside it.
constexpr int kMargin = 2;
// A sample reads the four pixels around it, whose centres lie up to a pixel from it on each
// axis: a band reaches this far beyond the nearest and farthest ink from the centre.
constexpr qreal kReach = 1.5;
// The side of a block of the table of inked blocks, as a shift.
constexpr int kBlockShift = 3;

// Runs of radii with ink closer than this are one annulus: a row's span costs more than a few
// empty pixels.
constexpr int kJoinGap = 3;

// x * a / 255 for each of the four bytes of x, rounded, as Qt's own blends do.
inline quint32 byteMul(quint32 x, quint32 a)
{
  quint32 t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

struct Annulus
{
  qreal inner;
  qreal outer;
};

// The annuli about the picture's centre where it has ink, each widened by what a sample reaches.
QList<Annulus> inkAnnuli(const QImage &alpha, int margin, qreal middle)
{
  const int side = alpha.width() - 2 * margin;
  QList<bool> inked(int(std::ceil(side * std::numbers::sqrt2 / 2)) + 2, false);
  for (int y = margin; y < margin + side; ++y) {
    const uchar *line = alpha.constScanLine(y);
    for (int x = margin; x < margin + side; ++x) {
      if (line[x] != 0) inked[int(std::hypot(x + 0.5 - middle, y + 0.5 - middle))] = true;
    }
  }
  QList<Annulus> annuli;
  int gap = kJoinGap; // empty radii since the last inked one
  for (int r = 0; r < inked.size(); ++r) {
    if (!inked[r]) {
      ++gap;
      continue;
    }
    if (gap < kJoinGap && !annuli.isEmpty())
      annuli.last().outer = r + 1 + kReach;
    else
      annuli << Annulus{std::max(0.0, r - kReach), r + 1 + kReach};
    gap = 0;
  }
  return annuli;
}

// The annuli's pixels in rows of the frame (pixels whose centres lie inside), clipped to it,
// each row's spans left to right.
QList<TurningArt::Span> spansOf(const QList<Annulus> &annuli, QPointF centre, QSize frame)
{
  QList<TurningArt::Span> spans;
  QList<TurningArt::Span> row;
  for (int y = 0; y < frame.height(); ++y) {
    row.clear();
    const qreal dy = y + 0.5 - centre.y();
    for (const Annulus &a : annuli) {
      if (std::abs(dy) > a.outer) continue;
      const qreal reach = std::sqrt(a.outer * a.outer - dy * dy);
      const int left = int(std::ceil(centre.x() - reach - 0.5));
      const int right = int(std::floor(centre.x() + reach - 0.5)) + 1;
      if (std::abs(dy) >= a.inner) {
        row << TurningArt::Span{y, left, right};
        continue;
      }
      // The row crosses the hole: the pixels whose centres lie at the inner radius or beyond.
      const qreal hole = std::sqrt(a.inner * a.inner - dy * dy);
      row << TurningArt::Span{y, left, int(std::floor(centre.x() - hole - 0.5)) + 1};
      row << TurningArt::Span{y, int(std::ceil(centre.x() + hole - 0.5)), right};
    }
    std::sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.left < b.left; });
    for (TurningArt::Span span : row) {
      span.left = std::max(span.left, 0);
      span.right = std::min(span.right, frame.width());
      if (span.right > span.left) spans << span;
    }
  }
  return spans;
}

// The spans of every list, joined where they touch or overlap, row by row.
QList<TurningArt::Span> joined(const QList<QList<TurningArt::Span>> &lists)
{
  std::map<int, QList<TurningArt::Span>> rows;
  for (const auto &list : lists) {
    for (const TurningArt::Span &span : list)
      rows[span.y] << span;
  }
  QList<TurningArt::Span> result;
  for (auto &[y, row] : rows) {
    std::sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.left < b.left; });
    const qsizetype first = result.size();
    for (const TurningArt::Span &span : row) {
      if (result.size() > first && span.left <= result.last().right)
        result.last().right = std::max(result.last().right, span.right);
      else
        result << span;
    }
  }
  return result;
}

} // namespace

TurningArt::TurningArt(const QImage &beneath, QPointF centre, const QList<Layer> &layers) : _centre(centre)
{
  if (beneath.isNull()) return;
  _frame = beneath.format() == QImage::Format_RGB32 ? beneath.copy() : beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  _frame.setDevicePixelRatio(beneath.devicePixelRatio());
  QList<QList<Span>> allSpans;
  for (const Layer &layer : layers) {
    if (layer.picture.isNull()) continue;
    const QImage picture = layer.picture.convertToFormat(QImage::Format_Alpha8);
    const int side = std::min(picture.width(), picture.height());
    Ink ink;
    ink.alpha = QImage(side + 2 * kMargin, side + 2 * kMargin, QImage::Format_Alpha8);
    ink.alpha.fill(0);
    for (int y = 0; y < side; ++y)
      std::memcpy(ink.alpha.scanLine(y + kMargin) + kMargin, picture.constScanLine(y), size_t(side));
    ink.middle = kMargin + side / 2.0;
    const int blocks = (ink.alpha.width() >> kBlockShift) + 1;
    ink.blocksPerRow = blocks;
    ink.inkedBlocks = QByteArray(blocks * blocks, 0);
    for (int y = 0; y < ink.alpha.height(); ++y) {
      const uchar *line = ink.alpha.constScanLine(y);
      for (int x = 0; x < ink.alpha.width(); ++x) {
        if (line[x] == 0) continue;
        // The pixel is read by samples starting in its block, and in the blocks before it when
        // it is a block's first row or column.
        for (int by = (y - 1) >> kBlockShift; by <= y >> kBlockShift; ++by) {
          for (int bx = (x - 1) >> kBlockShift; bx <= x >> kBlockShift; ++bx) {
            if (by >= 0 && bx >= 0) ink.inkedBlocks[by * blocks + bx] = 1;
          }
        }
      }
    }
    ink.speed = layer.speed;
    ink.spans = spansOf(inkAnnuli(ink.alpha, kMargin, ink.middle), centre, _frame.size());
    if (ink.spans.isEmpty()) continue;
    ink.spans.squeeze(); // kept for the art's life: without the room a growing list leaves
    allSpans << ink.spans;
    _inks << ink;
  }
  _union = joined(allSpans);
  _union.squeeze();
  qsizetype pixels = 0;
  for (const Span &span : _union)
    pixels += span.right - span.left;
  _beneath.resize(pixels);
  quint32 *next = _beneath.data();
  for (const Span &span : _union) {
    const auto *line = reinterpret_cast<const quint32 *>(_frame.constScanLine(span.y));
    next = std::copy(line + span.left, line + span.right, next);
  }
}

QRegion TurningArt::band() const
{
  QRegion region;
  for (const Span &span : _union)
    region += QRect(span.left, span.y, span.right - span.left, 1);
  return region;
}

const QImage &TurningArt::frame(qreal turns)
{
  if (_frame.isNull()) return _frame;
  // What lies beneath first, then each layer over it: the frame holds no trace of the last one.
  qsizetype next = 0;
  uchar *frameBits = _frame.bits();
  const qsizetype frameStride = _frame.bytesPerLine();
  for (const Span &span : _union) {
    std::memcpy(reinterpret_cast<quint32 *>(frameBits + span.y * frameStride) + span.left, _beneath.constData() + next,
                size_t(span.right - span.left) * sizeof(quint32));
    next += span.right - span.left;
  }
  for (const Ink &ink : _inks)
    _layOver(ink, turns);
  return _frame;
}

// Each pixel of the ink's spans samples the picture where the turn brings it from: its centre,
// turned back about the art's centre, in 16.16 fixed point, stepped along the row; the four
// pixels around that point are weighed by its fractions, to 1/256, and the ink's alpha is laid
// over the pixel as white.
void TurningArt::_layOver(const Ink &ink, qreal turns)
{
  const qreal angle = 2 * std::numbers::pi * std::fmod(turns * ink.speed, 1.0);
  const qreal cosA = std::cos(angle);
  const qreal sinA = std::sin(angle);
  const int stepX = int(std::lround(cosA * 65536));
  const int stepY = int(std::lround(-sinA * 65536));
  const uchar *bits = ink.alpha.constBits();
  const qsizetype stride = ink.alpha.bytesPerLine();
  // Corners of a sample: the top-left pixel must leave room for the one right of and below it.
  const unsigned limit = unsigned(ink.alpha.width() - 1);
  const char *blocks = ink.inkedBlocks.constData();
  const int blocksPerRow = ink.blocksPerRow;
  // The frame's rows from its first pixel: scanLine() asks whether to detach on every call.
  uchar *frameBits = _frame.bits();
  const qsizetype frameStride = _frame.bytesPerLine();
  for (const Span &span : ink.spans) {
    const qreal dx = span.left + 0.5 - _centre.x();
    const qreal dy = span.y + 0.5 - _centre.y();
    // The sample's position among the picture's pixel centres (hence the half pixel).
    // qRound, not std::lround: inline, where lround is a call into libm for every span.
    int fx = qRound((dx * cosA + dy * sinA + ink.middle - 0.5) * 65536);
    int fy = qRound((-dx * sinA + dy * cosA + ink.middle - 0.5) * 65536);
    auto *out = reinterpret_cast<quint32 *>(frameBits + span.y * frameStride);
    for (int x = span.left; x < span.right; ++x, fx += stepX, fy += stepY) {
      const int x0 = fx >> 16;
      const int y0 = fy >> 16;
      if (unsigned(x0) >= limit || unsigned(y0) >= limit) continue;
      if (!blocks[(y0 >> kBlockShift) * blocksPerRow + (x0 >> kBlockShift)]) continue;
      const uchar *p = bits + y0 * stride + x0;
      const quint32 tl = p[0], tr = p[1], bl = p[stride], br = p[stride + 1];
      if ((tl | tr | bl | br) == 0) continue;
      const quint32 wx = quint32(fx >> 8) & 0xff;
      const quint32 wy = quint32(fy >> 8) & 0xff;
      const quint32 top = tl * (256 - wx) + tr * wx;
      const quint32 bottom = bl * (256 - wx) + br * wx;
      const quint32 alpha = (top * (256 - wy) + bottom * wy) >> 16;
      if (alpha == 0) continue;
      out[x] = byteMul(out[x], 255 - alpha) + alpha * 0x01010101u;
    }
  }
}
