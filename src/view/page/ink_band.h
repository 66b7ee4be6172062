#pragma once

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRegion>

// Where a square picture turning about its centre can leave ink: the annulus between its nearest
// and its farthest pixel that is not fully transparent, with a pixel and a half of margin for
// smooth transformation, as one-pixel rows around `centre` (logical coordinates). A picture
// turned at any angle and drawn centred there is left unchanged by clipping to it. Empty for an
// empty or fully transparent picture. One annulus, not one for each ring of a picture: every span
// the clip cuts costs more than the few empty pixels between rings (bench_artwork).
namespace InkBand {
QRegion around(const QPixmap &picture, QPointF centre);

// The region in pieces of at most maxRects rectangles each, top to bottom. Qt's raster engine
// hands a draw with more than about a hundred spans to its thread pool in pieces of 64, and the
// waking and waiting there cost more than they save on a thin band; drawn piece by piece, a band
// stays on the painting thread.
QList<QRegion> pieces(const QRegion &region, int maxRects);
}
