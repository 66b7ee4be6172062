/*
 * Renders named SVG files to pixmaps, recoloured on request, and shares the small ones through
 * Qt's pixmap cache. pixmap() builds a key from the name, size, tint and pixel ratio and passes
 * the drawing as a function to drawnOnce(), which runs it only when no kept picture can be used.
 */
#include "ui/kit/svg_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include "common/paths.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/ui_log.h"

QString SvgIcon::path(const QString &name)
{
  return Paths::assets() + QStringLiteral("/images/") + name + QStringLiteral(".svg");
}

// A hit returns without calling draw, so the key must name everything the picture depends on. The
// limit is on the area in device pixels: a 64 x 64 icon at ratio 2 is 128 x 128 and is still kept.
QPixmap SvgIcon::drawnOnce(const QString &key, const QSize &deviceSize, const std::function<QPixmap()> &draw)
{
  // Large artwork is kept by the widget that shows it; without an application there is no cache.
  if (!qApp || deviceSize.width() * deviceSize.height() > kMostCachedPixels) return draw();
  QPixmap found;
  if (QPixmapCache::find(key, &found)) return found;
  const QPixmap drawn = draw();
  // An empty result is not kept, so a file that failed is tried again at the next request.
  if (!drawn.isNull()) QPixmapCache::insert(key, drawn);
  return drawn;
}

QPixmap SvgIcon::pixmap(const QString &name, const QSize &size, const QColor &tint, qreal devicePixelRatio)
{
  if (size.isEmpty()) return {};
  if (devicePixelRatio <= 0) devicePixelRatio = qApp ? qApp->devicePixelRatio() : 1.0;
  // Icons are asked for again and again at the same few sizes (a check mark per location).
  const QString key = QStringLiteral("svg:%1:%2x%3:%4:%5")
                          .arg(name)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(tint.isValid() ? tint.name(QColor::HexArgb) : QStringLiteral("-"))
                          .arg(devicePixelRatio);
  // Capturing by reference holds because drawnOnce() runs the function before it returns and does
  // not store it.
  return drawnOnce(key, size * devicePixelRatio, [&]() -> QPixmap {
    QSvgRenderer renderer(path(name));
    if (!renderer.isValid()) {
      // Failures are not cached and come back here each time; the set limits the warning to one
      // per name.
      static QSet<QString> reported;
      if (!reported.contains(name)) {
        reported.insert(name);
        qCWarning(lcUi) << "cannot draw the image" << path(name);
      }
      return {};
    }
    QPixmap pixmap = HiDpiPixmap::transparent(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the picture's aspect ratio inside the box, centred.
    QSizeF box = renderer.defaultSize();
    // A 24 x 12 picture in a 48 x 48 box grows to 48 x 24 and is placed 12 from the top.
    box.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - box.width()) / 2, (size.height() - box.height()) / 2), box);
    renderer.render(&painter, target);
    if (tint.isValid()) {
      // SourceIn takes the colour from the fill and scales its opacity by what is already painted,
      // so the transparent parts stay transparent.
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(QRectF(QPointF(), QSizeF(size)), tint);
    }
    return pixmap;
  });
}
