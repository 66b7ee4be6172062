#pragma once

#include <QColor>
#include <QMargins>

// The window's dialogs and sheets. Sizes in design units.
struct DialogStyle
{
  QColor scrim;
  QColor card;
  QColor title;
  QColor content;
  QColor fieldBorder;
  QColor accent;      // buttons' text, the OK button's fill, the focused field's border
  QColor accentHover; // the OK button under the pointer or focused
  QColor accentWash;  // other buttons under the pointer or focused
  QColor onAccent;    // the OK button's text
  QColor rowDivider;  // between the actions of a sheet
  QColor rowHover;    // an action of a sheet under the pointer or focused
  qreal radius = 0;
  qreal smallRadius = 0;
  QMarginsF padding{32, 28, 32, 24}; // a dialog's content in its card
  qreal titleFont = 28;
  qreal buttonFont = 24;

  static DialogStyle standard();
};
