#pragma once

#include <QFont>
#include <QMargins>
#include <QSize>

// Layout scaling: pages state sizes in design units of an 800 x 1000 window. A size declared on
// the width axis is multiplied by window width / 800, one on the height axis by window height /
// 1000, and a font size always by the width factor. Nearly every size is on the width axis,
// vertical ones included; the top bar's height is the main one on the height axis.
class Scale
{
public:
  static constexpr QSize designSize{800, 1000};

  // Recomputes both factors; the root calls it whenever its window changes size.
  static void setWindowSize(const QSize &size);
  static double widthFactor() { return _widthFactor; }

  // Design units on the width axis, in pixels.
  static int w(double designUnits);
  // Design units on the height axis, in pixels.
  static int h(double designUnits);
  // Margins in design units, every side on the width axis, in pixels.
  static QMargins margins(const QMarginsF &designUnits);
  // A font of the given design size (width factor), in pixels.
  static QFont font(double designSize, int weight = QFont::Normal);
  static QFont font(const QFont &base, double designSize, int weight = QFont::Normal);

private:
  static inline double _widthFactor = 600.0 / 800.0;
  static inline double _heightFactor = 500.0 / 1000.0;
};
