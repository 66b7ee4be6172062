#pragma once

#include <QGuiApplication>
#include <QPixmap>
#include <QSize>

// A transparent pixmap to paint on at the screen's density: logical size pixels, each of ratio
// device pixels, so that a painter draws in logical units and the result is sharp.
namespace HiDpiPixmap {

inline QPixmap transparent(const QSize &logical, qreal ratio = qGuiApp->devicePixelRatio())
{
  QPixmap pixmap(logical * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

} // namespace HiDpiPixmap
