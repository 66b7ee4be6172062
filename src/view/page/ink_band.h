#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRegion>

// Where a square picture turning about its centre can leave ink: the annuli that hold its pixels
// that are not fully transparent (one for each run of radii with ink, the empty space between
// rings left out), each with a pixel and a half of margin for smooth transformation, as
// one-pixel rows around `centre` (logical coordinates). A picture
// turned at any angle and drawn centred there is left unchanged by clipping to it. Empty for an
// empty or fully transparent picture.
namespace InkBand {
QRegion around(const QPixmap &picture, QPointF centre);
}
