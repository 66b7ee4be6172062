#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRegion>

// White artwork turning about a centre over a still picture, as the home page's rings do 20
// times a second. A frame is made by hand rather than by a painter turning each picture:
// - the artwork is white throughout, so each picture is kept as its alpha alone, a quarter of the
//   bytes, and laid over what lies beneath as white of that alpha;
// - each frame samples a picture bilinearly, as a painter with smooth pixmap transformation does,
//   but only over the annuli where the picture has ink (each ring's width, not the square);
// - it runs on the painting thread. Qt's raster engine sets a transformed blend up again for every
//   span of a clip and hands larger blends to its thread pool, whose waking cost more than the
//   blend (bench_artwork).
// The frame is an opaque image of the size of `beneath`; only the pixels in band() change from
// one frame to the next.
class TurningArt
{
public:
  struct Layer
  {
    QImage picture;  // square; its alpha is the ink, its colour taken as white
    qreal speed = 1; // its turns for one turn of the art
  };

  TurningArt() = default;
  // `beneath`: what lies under the art, in device pixels. Each layer's picture is centred at
  // `centre` (device pixels of `beneath`), laid in the order given.
  TurningArt(const QImage &beneath, QPointF centre, const QList<Layer> &layers);

  bool isNull() const { return _frame.isNull(); }
  // The art turned clockwise by `turns` (1 is a whole turn) over what lies beneath; its device
  // pixel ratio is that of `beneath`. Valid until the next call.
  const QImage &frame(qreal turns);
  // The pixels a frame can change: wherever a layer's ink can reach at some angle.
  QRegion band() const;

  // A row's run of pixels [left, right) of the frame.
  struct Span
  {
    int y;
    int left;
    int right;
  };

private:
  struct Ink
  {
    QImage alpha;     // Format_Alpha8, with a margin of transparent pixels on every side
    qreal middle = 0; // the picture's centre in `alpha`'s pixels, margin included
    qreal speed = 1;
    QList<Span> spans;
    // Whether each block of 8 x 8 pixels of `alpha`, with the row and the column after it, has
    // ink: a sample whose four pixels start in an empty block reads nothing more. A sample reads
    // the picture along slanted lines, and the table stays in the nearest cache where the
    // picture does not.
    QByteArray inkedBlocks;
    int blocksPerRow = 0;
  };

  void _layOver(const Ink &ink, qreal turns);

  QImage _frame;
  QPointF _centre;
  QList<Ink> _inks;
  QList<Span> _union;      // every ink's spans, joined: what a frame writes anew
  QList<quint32> _beneath; // the pixels of `beneath` in _union, in its order
};
