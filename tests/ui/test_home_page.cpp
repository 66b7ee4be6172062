#include <QtTest>

#include <QSvgRenderer>
#include <QtWidgets>
#include <numbers>

#include "control/node_logic.h"
#include "l10n/texts.h"
#include "page/connect_rings.h"
#include "page/home_page.h"
#include "page/home_style.h"
#include "page/tap_counter.h"
#include "page/traffic_line.h"
#include "page/turning_art.h"
#include "page_test.h"
#include "ui/kit/app_style.h"
#include "ui/kit/svg_icon.h"

namespace {

// White pictures turned clockwise by `turns` (times each one's speed) about `centre` and laid over
// `beneath`, sampled exactly: each pixel's centre turned back into the picture, the four pixels
// around it weighed by the fractions in double precision, nothing outside the picture. What the
// rings' frames must match; a painter steps a sample's position by 1/16 of a pixel.
QImage turnedExactly(const QImage &beneath, QPointF centre, const QList<std::pair<QImage, qreal>> &layers, qreal turns)
{
  QImage out = beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const auto &[picture, speed] : layers) {
    const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    const auto at = [&alpha](int x, int y) {
      return x < 0 || y < 0 || x >= alpha.width() || y >= alpha.height() ? 0.0 : double(alpha.constScanLine(y)[x]);
    };
    const double angle = 2 * std::numbers::pi * turns * speed;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (int y = 0; y < out.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
        const double sx = dx * cosA + dy * sinA + alpha.width() / 2.0 - 0.5;
        const double sy = -dx * sinA + dy * cosA + alpha.height() / 2.0 - 0.5;
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        const double a =
            ((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy) / 255;
        if (a <= 0) continue;
        const auto over = [a](int v) { return int(std::lround(v * (1 - a) + 255 * a)); };
        line[x] = qRgb(over(qRed(line[x])), over(qGreen(line[x])), over(qBlue(line[x])));
      }
    }
  }
  return out;
}

// The most two images' colours differ by, and where.
std::pair<int, QPoint> mostApart(const QImage &one, const QImage &other)
{
  std::pair<int, QPoint> most{0, QPoint()};
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      if (d > most.first) most = {d, QPoint(x, y)};
    }
  }
  return most;
}

} // namespace

// The home page by itself: the connect area in each state, its rings and the turning art, the
// traffic figures and the hidden gesture to the log. (What needs the window: test_home_page_window.)
class TestHomePage : public PageTest
{
  Q_OBJECT

private Q_SLOTS:
  // The figures of the traffic line: three figures at most, in units of 1024, hours past a day.
  void trafficFigures_data()
  {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("duration"); // the value as milliseconds
    QTest::newRow("nothing") << qint64(0) << "0 B/s"
                             << "00:00:00";
    QTest::newRow("bytes") << qint64(820) << "820 B/s"
                           << "00:00:00";
    QTest::newRow("kilobytes with a decimal") << qint64(12800) << "12.5 KB/s"
                                              << "00:00:12";
    QTest::newRow("a hundred and more: whole") << qint64(150 * 1024) << "150 KB/s"
                                               << "00:02:33";
    QTest::newRow("megabytes") << qint64(1258291) << "1.2 MB/s"
                               << "00:20:58";
    QTest::newRow("past a day") << qint64(100LL * 3600 * 1000 + 61000) << "343 MB/s"
                                << "100:01:01";
  }

  void trafficFigures()
  {
    QFETCH(qint64, value);
    QFETCH(QString, rate);
    QFETCH(QString, duration);
    QCOMPARE(TrafficLine::rate(value), rate);
    QCOMPARE(TrafficLine::size(value), QString(rate).remove(QStringLiteral("/s")));
    QCOMPARE(TrafficLine::duration(value), duration);
  }

  // What a tap on the connect area does, and how the area looks, per state.
  void connectAreaPerState_data()
  {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QString>("picture");
    using A = NodeLogic::PressAction;
    QTest::newRow("none starts") << int(CoreStatus::none) << 3 << int(A::connect) << 10000 << "icon_connect";
    QTest::newRow("disconnected starts") << int(CoreStatus::disconnected) << 3 << int(A::connect) << 10000 << "icon_connect";
    QTest::newRow("connect error starts") << int(CoreStatus::connectError) << 0 << int(A::connect) << 10000 << "icon_connect";
    QTest::newRow("connecting, 3 left: nothing") << int(CoreStatus::connecting) << 3 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("connecting, 1 left: nothing") << int(CoreStatus::connecting) << 1 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("connecting, 0 left: stops") << int(CoreStatus::connecting) << 0 << int(A::stop) << 3000 << "icon_connect";
    QTest::newRow("connected stops") << int(CoreStatus::connected) << 3 << int(A::stop) << 10000 << "icon_disconnected";
    QTest::newRow("disconnecting stops") << int(CoreStatus::disconnecting) << 3 << int(A::stop) << 3000 << "icon_connect";
    QTest::newRow("switching, 2 left: nothing") << int(CoreStatus::switching) << 2 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("switching, 0 left: stops") << int(CoreStatus::switching) << 0 << int(A::stop) << 3000 << "icon_connect";
    QTest::newRow("a pending reconnect stops") << int(CoreStatus::reconnecting) << 3 << int(A::stop) << 3000 << "icon_connect";
  }

  void connectAreaPerState()
  {
    QFETCH(int, status);
    QFETCH(int, delay);
    QFETCH(int, action);
    QFETCH(int, periodMs);
    QFETCH(QString, picture);
    QCOMPARE(int(NodeLogic::pressAction(CoreStatus(status), delay)), action);
    QCOMPARE(HomePage::ringPeriodMs(CoreStatus(status)), periodMs);
    QCOMPARE(HomePage::statePicture(CoreStatus(status)), picture);
  }

  // Taps on the centre picture: the count shows from the third, the fifth opens the log
  // viewer; more than 3 whole seconds since the last tap start the count again.
  void hiddenGesture_data()
  {
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("remaining"); // per tap; -1: the viewer opens
    QTest::newRow("five quick taps") << QList<qint64>{0, 1000, 2000, 3000, 4000} << QList<int>{0, 0, 2, 1, -1};
    QTest::newRow("3.9 s keeps the count") << QList<qint64>{0, 3900, 7800} << QList<int>{0, 0, 2};
    QTest::newRow("4 s starts again") << QList<qint64>{0, 1000, 5000, 6000} << QList<int>{0, 0, 0, 0};
    QTest::newRow("after opening, the count starts again") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7} << QList<int>{0, 0, 2, 1, -1, 0, 0, 2};
  }

  void hiddenGesture()
  {
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, remaining);
    TapCounter counter;
    QList<int> seen;
    for (qint64 t : times) {
      const TapCounter::Result r = counter.tap(t);
      seen << (r.open ? -1 : r.remaining);
    }
    QCOMPARE(seen, remaining);
  }

  // The gesture on the page itself, with a clock the test moves: toasts, then the log viewer.
  void hiddenGestureOpensTheLogViewer()
  {
    qint64 now = 0;
    auto *home = show(new HomePage(context(), [&now] { return now; }));
    for (int i = 0; i < 5; ++i, now += 1000)
      Q_EMIT home->rings()->centreTapped();
    QCOMPARE(context().host.routes, QStringList{QStringLiteral("push /logViewer")});
    QVERIFY(context().host.toasts.contains(Texts::current().enterDebug()));
    QVERIFY(context().host.toasts.contains(Texts::current().tapMoreToLogs(2)));
    delete home; // before the clock it reads
  }

  // The connect area, turned some way, is the brand gradient and the rings' tracks (the same at
  // every angle), then rings 1 to 3 turned by the phase and ring 4 by twice it, about the area's
  // centre (between two pixels on an odd width).
  void ringsLookAsTheirPicturesTurned()
  {
    ConnectRings rings;
    rings.resize(435, 405);
    rings.setLook(QString(), QString()); // no centre picture, no label: only the rings
    rings.show();
    QTRY_VERIFY(rings.phase() > 0.01);
    rings.hide(); // the phase stands still from here
    const qreal phase = rings.phase();
    QImage made(rings.size(), QImage::Format_ARGB32_Premultiplied);
    rings.render(&made, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage beneath(rings.size(), QImage::Format_ARGB32_Premultiplied);
    const int side = int(std::min(rings.width(), rings.height()) * HomeStyle::standard().ringShare);
    {
      QPainter painter(&beneath);
      painter.fillRect(beneath.rect(), AppStyle::brandGradient(beneath.rect(), Qt::Vertical));
      painter.setRenderHint(QPainter::Antialiasing);
      const QRectF square(rings.width() / 2.0 - side / 2.0, rings.height() / 2.0 - side / 2.0, side, side);
      QSvgRenderer(SvgIcon::path(QStringLiteral("rings_track"))).render(&painter, square);
    }
    const auto ring = [side](const char *name, qreal speed) {
      return std::pair{SvgIcon::pixmap(QLatin1String(name), QSize(side, side), QColor(), 1.0).toImage(), speed};
    };
    const QImage expected = turnedExactly(beneath, QPointF(rings.width() / 2.0, rings.height() / 2.0),
                                          {ring("a1", 1), ring("a2", 1), ring("a3", 1), ring("a4", 2)}, phase);
    // Weights to 1/256 and each blend's rounding.
    const auto [apart, where] = mostApart(made, expected);
    QVERIFY2(apart <= 2,
             qPrintable(QStringLiteral("%1 levels apart at (%2, %3), phase %4").arg(apart).arg(where.x()).arg(where.y()).arg(phase)));
  }

  // The rings' frames, made by hand, are the pictures turned and sampled exactly, at any angle,
  // about a centre on a pixel or between two, each layer at its own speed; they stay close to a
  // painter turning the pictures with smooth pixmap transformation; and ink is never left
  // outside the band a frame writes.
  void turnedArtLooksAsAPainterDrawsIt_data()
  {
    QTest::addColumn<QList<QImage>>("pictures");
    QTest::addColumn<QList<qreal>>("speeds");
    const auto art = [](const QString &name, int side) { return SvgIcon::pixmap(name, QSize(side, side), QColor(), 1.0).toImage(); };
    for (const QString &name : {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")}) {
      for (int side : {97, 320})
        QTest::addRow("%s at %d", qPrintable(name), side) << QList<QImage>{art(name, side)} << QList<qreal>{1.0};
    }
    QTest::newRow("rings 1 to 3, and 4 at twice the speed")
        << QList<QImage>{art(QStringLiteral("a1"), 200), art(QStringLiteral("a4"), 200)} << QList<qreal>{1.0, 2.0};
    QTest::newRow("two layers over the same radii")
        << QList<QImage>{art(QStringLiteral("a3"), 150), art(QStringLiteral("a3"), 150)} << QList<qreal>{1.0, -1.5};
    QImage corner(64, 64, QImage::Format_ARGB32_Premultiplied);
    corner.fill(Qt::transparent);
    {
      QPainter painter(&corner);
      painter.fillRect(QRect(0, 0, 2, 2), Qt::white); // the farthest a square picture reaches
    }
    QTest::newRow("ink in a corner") << QList<QImage>{corner} << QList<qreal>{1.0};
    QImage full(40, 40, QImage::Format_ARGB32_Premultiplied);
    full.fill(QColor(255, 255, 255, 128));
    QTest::newRow("a full square, half opaque") << QList<QImage>{full} << QList<qreal>{1.0};
  }

  void turnedArtLooksAsAPainterDrawsIt()
  {
    QFETCH(QList<QImage>, pictures);
    QFETCH(QList<qreal>, speeds);
    int side = 0;
    QList<TurningArt::Layer> layers;
    QList<std::pair<QImage, qreal>> exactLayers;
    for (int i = 0; i < pictures.size(); ++i) {
      QVERIFY(!pictures[i].isNull());
      side = std::max(side, pictures[i].width());
      layers << TurningArt::Layer{pictures[i], speeds[i]};
      exactLayers << std::pair{pictures[i], speeds[i]};
    }
    // What lies beneath changes from pixel to pixel, so that a pixel taken from the wrong place shows.
    QImage beneath(int(side * 1.3) + 3, int(side * 1.2) + 4, QImage::Format_RGB32);
    {
      QPainter painter(&beneath);
      QLinearGradient gradient(0, 0, beneath.width(), beneath.height());
      gradient.setColorAt(0, QColor(0x20, 0x40, 0xc0));
      gradient.setColorAt(1, QColor(0xc0, 0x30, 0x60));
      painter.fillRect(beneath.rect(), gradient);
    }
    for (const QPointF centre :
         {QPointF(beneath.width() / 2.0, beneath.height() / 2.0), QPointF(beneath.width() / 2 + 0.5, beneath.height() / 2)}) {
      TurningArt art(beneath, centre, layers);
      const QRegion band = art.band();
      // Not 0: unturned, a painter puts a picture on whole pixels, where the art is drawn at
      // the exact place it stands at any other angle.
      for (qreal degrees : {0.5, 7.5, 45.0, 90.0, 133.0, 181.0, 271.3}) {
        QImage painted = beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
          QPainter painter(&painted);
          painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
          for (const TurningArt::Layer &layer : layers) {
            painter.save();
            painter.translate(centre);
            painter.rotate(degrees * layer.speed);
            painter.drawImage(QPointF(-layer.picture.width() / 2.0, -layer.picture.height() / 2.0), layer.picture);
            painter.restore();
          }
        }
        const QImage exact = turnedExactly(beneath, centre, exactLayers, degrees / 360.0);
        const QImage made = art.frame(degrees / 360.0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(made.size(), exact.size());
        const auto how = [&](QPoint where) {
          return QStringLiteral("at (%1, %2), turned %3 degrees about (%4, %5)")
              .arg(where.x())
              .arg(where.y())
              .arg(degrees)
              .arg(centre.x())
              .arg(centre.y());
        };
        for (int y = 0; y < made.height(); ++y) {
          for (int x = 0; x < made.width(); ++x) {
            const QRgb under = beneath.pixel(x, y);
            if ((painted.pixel(x, y) != under || exact.pixel(x, y) != under) && !band.contains(QPoint(x, y)))
              QFAIL(qPrintable(QStringLiteral("ink outside the band ") + how(QPoint(x, y))));
          }
        }
        // Weights to 1/256 and the blend's rounding.
        const auto [apart, where] = mostApart(made, exact);
        QVERIFY2(apart <= 2, qPrintable(QStringLiteral("%1 levels from the exact turn ").arg(apart) + how(where)));
        // A painter steps a sample's position by 1/16 of a pixel on each axis: where ink goes from
        // none to full within a pixel, up to 2 x 255 / 16 levels from the exact turn.
        const auto [fromPainter, at] = mostApart(made, painted);
        QVERIFY2(fromPainter <= 32, qPrintable(QStringLiteral("%1 levels from a painter's ").arg(fromPainter) + how(at)));
      }
    }
    QVERIFY(TurningArt().isNull());
    QVERIFY(TurningArt().band().isEmpty());
  }
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
