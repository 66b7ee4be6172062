/*
 * Converts design units to whole pixels through two factors shared by the whole process.
 * setWindowSize() only changes the factors, so a size computed earlier stays as it was until its
 * owner asks again. In a window 600 wide the width factor is 0.75, and w(32) gives 24.
 */
#include "ui/kit/scale.h"

#include <QApplication>

#include <cmath>

void Scale::setWindowSize(const QSize &size)
{
  // An empty size keeps the last factors; a zero factor would collapse each later size.
  if (size.isEmpty()) return;
  _widthFactor = double(size.width()) / designSize.width();
  _heightFactor = double(size.height()) / designSize.height();
}

int Scale::w(double designUnits)
{
  return int(std::lround(designUnits * _widthFactor));
}

int Scale::h(double designUnits)
{
  return int(std::lround(designUnits * _heightFactor));
}

QMargins Scale::margins(const QMarginsF &designUnits)
{
  return QMargins(w(designUnits.left()), w(designUnits.top()), w(designUnits.right()), w(designUnits.bottom()));
}

QFont Scale::font(double designSize, int weight)
{
  return font(QApplication::font(), designSize, weight);
}

QFont Scale::font(const QFont &base, double designSize, int weight)
{
  QFont font = base;
  // Qt rejects a pixel size of zero, so a tiny scale still gives 1.
  font.setPixelSize(std::max(1, int(std::lround(designSize * _widthFactor))));
  font.setWeight(QFont::Weight(weight));
  return font;
}
