#pragma once

#include <QColor>
#include <QMargins>

// The locations page: mode bar, switch, node tiles. Sizes in design units.
struct LocationStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor tileHover;
  QColor focusRing;
  QColor trackOn;  // the switch in smart mode
  QColor trackOff; // the switch in global mode
  QColor knob;
  QColor checkOn; // the selected node's check mark
  QColor checkOff;
  QColor helpFill;
  qreal top = 16;   // above the mode bar
  qreal barGap = 8; // between the mode bar and the list
  QMarginsF barPadding{28, 0, 20, 0};
  qreal barSpacing = 12;
  qreal modeFont = 16;   // the modes' names beside the switch
  qreal helpSize = 22;   // the help button's symbol
  qreal listBottom = 12; // below the last tile
  qreal switchWidth = 64;
  qreal switchHeight = 34;
  qreal knobInset = 3; // between the knob and the track's edge
  qreal tileHeight = 64;
  qreal tileWidth = 300; // the tile's preferred width
  qreal tilePadX = 28;   // before the flag and after the check mark
  qreal flagSize = 36;
  qreal nameGap = 16; // between the flag and the name
  qreal nameFont = 17;
  qreal checkGap = 12; // between the name and the check mark
  qreal checkSize = 22;
  qreal hoverInsetX = 8; // the lit tile's fill, inside the tile at both sides
  qreal hoverRadius = 10;

  static LocationStyle standard();
};
