#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

// The client's artwork: SVG files under the installed assets' images/ folder, drawn sharp at
// any scale and device pixel ratio.
namespace SvgIcon {

// The file of an image name such as "icon_m" (assets/images/icon_m.svg).
QString path(const QString &name);

// The image at size (logical pixels) for a screen of devicePixelRatio, tinted when tint is
// valid (every painted pixel takes the tint, keeping its opacity). A missing or unreadable
// file gives an empty pixmap and one warning.
// Pictures of up to kMostCachedPixels device pixels are drawn once and then shared.
QPixmap pixmap(const QString &name, const QSize &size, const QColor &tint = QColor(), qreal devicePixelRatio = 0);

// The picture kept under key, else draw()'s, kept under key when it has at most
// kMostCachedPixels device pixels (icons and flags, not the large artwork that its widget keeps)
// and is not empty.
constexpr int kMostCachedPixels = 128 * 128;
QPixmap drawnOnce(const QString &key, const QSize &deviceSize, const std::function<QPixmap()> &draw);

} // namespace SvgIcon
