#pragma once

#include <QColor>
#include <QMargins>

#include "ui/kit/app_style.h"

// A settings row that is a switch as a whole (start at login, connect at start): the card,
// its two lines of text and the switch at its right end. Sizes in design units.
struct SwitchRowStyle
{
  AppStyle::CardStyle card;
  QColor title;
  QColor detail;
  QColor trackOn;
  QColor trackOff;
  QColor knob;
  qreal trackWidth = 46;
  qreal trackHeight = 26;
  qreal knobInset = 3;
  qreal trackGap = 12; // between the texts and the track
  // As the settings page's other rows: their padding (the track sits in the right padding) and
  // fonts.
  QMarginsF padding;
  qreal titleFont = 0;
  qreal detailFont = 0;

  static SwitchRowStyle standard();
};
