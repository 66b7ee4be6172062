#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRegion>

// Where a square picture turning about its centre can leave ink: the annulus between its nearest
// and its farthest pixel that is not fully transparent, with a pixel and a half of margin for
// smooth transformation, as one-pixel rows around `centre` (logical coordinates). A picture
// turned at any angle and drawn centred there is left unchanged by clipping to it. Empty for an
// empty or fully transparent picture.
namespace InkBand {
QRegion around(const QPixmap &picture, QPointF centre);
}
