// The artwork of the location page's 200 tiles (a round flag from ten countries and a check
// mark each), as the page makes it when first opened, and one frame of the home page's turning
// rings, each beside its floor, measured in the same run:
//   200 flags and 200 check marks, nothing drawn before       vs each of the twelve distinct
//                                                                pictures drawn once
//   a frame of the rings (their square painted again, into    vs the square copied once into
//   an image like a translucent window's backing store)          the same image
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "page/connect_rings.h"
#include "page/home_style.h"
#include "ui/kit/flag_icon.h"
#include "ui/kit/svg_icon.h"

namespace {

const QStringList kCountries{QStringLiteral("jp"), QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de"), QStringLiteral("fr"),
                             QStringLiteral("sg"), QStringLiteral("kr"), QStringLiteral("nl"), QStringLiteral("ca"), QStringLiteral("au")};
constexpr int kTiles = 200;
constexpr int kFlagSide = 36;
constexpr int kCheckSide = 22;

QPixmap check(bool selected)
{
  return SvgIcon::pixmap(selected ? QStringLiteral("icon_check_yes") : QStringLiteral("icon_check_no"), QSize(kCheckSide, kCheckSide),
                         selected ? QColor(0x2f, 0x6b, 0xff) : QColor(0xc0, 0xc4, 0xcc));
}

void BM_LocationArtwork(benchmark::State &state)
{
  for (auto _ : state) {
    QPixmapCache::clear();
    for (int i = 0; i < kTiles; ++i) {
      benchmark::DoNotOptimize(FlagIcon::pixmap(kCountries[i % kCountries.size()], kFlagSide));
      benchmark::DoNotOptimize(check(i == 0));
    }
  }
}

void BM_LocationArtwork_Floor_Distinct(benchmark::State &state)
{
  for (auto _ : state) {
    QPixmapCache::clear();
    for (const QString &country : kCountries)
      benchmark::DoNotOptimize(FlagIcon::pixmap(country, kFlagSide));
    benchmark::DoNotOptimize(check(true));
    benchmark::DoNotOptimize(check(false));
  }
}

// The connect area of the home page at the window's design size, turning.
constexpr QSize kRingsArea(435, 405);

QRect ringsSquare()
{
  const int side = int(std::min(kRingsArea.width(), kRingsArea.height()) * HomeStyle::standard().ringShare);
  return QRect(kRingsArea.width() / 2 - side / 2 - 2, kRingsArea.height() / 2 - side / 2 - 2, side + 4, side + 4);
}

void BM_RingsFrame(benchmark::State &state)
{
  ConnectRings rings(HomeStyle::standard());
  rings.resize(kRingsArea);
  rings.setLook(QStringLiteral("icon_connect"), QStringLiteral("Connect"));
  rings.show();
  // Turned some way: at no angle at all the picture is only copied.
  QElapsedTimer turning;
  turning.start();
  while (turning.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  rings.hide(); // stands still from here: every frame the same
  QImage frame(kRingsArea, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  const QRegion square(ringsSquare());
  for (auto _ : state)
    rings.render(&frame, QPoint(), square, QWidget::RenderFlags());
}

void BM_RingsFrame_Floor_Copy(benchmark::State &state)
{
  QImage source(kRingsArea, QImage::Format_ARGB32_Premultiplied);
  source.fill(QColor(0x2f, 0x6b, 0xff));
  QImage frame(kRingsArea, QImage::Format_ARGB32_Premultiplied);
  const QRect square = ringsSquare();
  for (auto _ : state) {
    QPainter painter(&frame);
    painter.drawImage(square.topLeft(), source, square);
  }
}

} // namespace

BENCHMARK(BM_RingsFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingsFrame_Floor_Copy)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocationArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationArtwork_Floor_Distinct)->Unit(benchmark::kMillisecond);
