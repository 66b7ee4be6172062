#include "ui/kit/flag_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "common/paths.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/svg_icon.h"

QString FlagIcon::source(const QString &key)
{
  QString code = key.trimmed().toLower();
  if (code == QLatin1String("auto")) return QStringLiteral("icon_auto");
  if (code == QLatin1String("uk")) code = QStringLiteral("gb");
  // Only a two-letter code names a file: a key from the service never becomes a path of its own.
  static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
  if (twoLetters.match(code).hasMatch()) {
    const QString path = Paths::assets() + QStringLiteral("/flags/") + code + QStringLiteral(".svg");
    if (QFile::exists(path)) return path;
  }
  return QStringLiteral("icon_globe");
}

QPixmap FlagIcon::pixmap(const QString &key, int side)
{
  const QString from = source(key);
  if (!from.endsWith(QLatin1String(".svg"))) return SvgIcon::pixmap(from, QSize(side, side));
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  // A list of locations shows the same few flags many times: each is drawn once per size.
  const QString cacheKey = QStringLiteral("flag:%1:%2:%3").arg(from).arg(side).arg(ratio);
  return SvgIcon::drawnOnce(cacheKey, QSize(side, side) * ratio, [&] {
    QSvgRenderer renderer(from);
    if (!renderer.isValid()) return SvgIcon::pixmap(QStringLiteral("icon_globe"), QSize(side, side));
    QPixmap round = HiDpiPixmap::transparent(QSize(side, side), ratio);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return round;
  });
}
