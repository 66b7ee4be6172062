// The artwork of the location page's 200 tiles (a round flag from ten countries and a check
// mark each), as the page makes it when first opened, beside its floor, measured in the same
// run:
//   200 flags and 200 check marks, nothing drawn before       vs each of the twelve distinct
//                                                                pictures drawn once
#include <QColor>
#include <QPixmapCache>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "ui/kit/flag_icon.h"
#include "ui/kit/svg_icon.h"

namespace {

const QStringList kCountries{QStringLiteral("jp"), QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de"),
                             QStringLiteral("fr"), QStringLiteral("sg"), QStringLiteral("kr"), QStringLiteral("nl"),
                             QStringLiteral("ca"), QStringLiteral("au")};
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

} // namespace

BENCHMARK(BM_LocationArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationArtwork_Floor_Distinct)->Unit(benchmark::kMillisecond);
