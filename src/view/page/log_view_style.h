#pragma once

#include <QColor>

#include "core/log_entry.h"

// The log viewer: a black page, its entries in the colour of their tone. Sizes in design units.
struct LogViewStyle
{
  QColor background;
  QColor hint;      // the text shown while there is no entry
  QColor selection; // a selected entry's fill
  QColor plain;
  QColor standardError;
  QColor standardOutput;
  QColor error;
  QColor warning;
  QColor lifecycle;
  QColor fab; // the floating refresh button
  QColor fabHover;
  QColor fabSymbol;
  qreal fontSize = 0;
  qreal entryPadding = 4; // around an entry's text, painted or opened for reading
  qreal hintFont = 20;
  qreal fabSize = 0;
  qreal fabMargin = 24;         // between the refresh button and the page's corner
  qreal reportSpinnerSize = 24; // in the report button while the report is under way

  QColor colourOf(LogEntry::Tone tone) const;

  static LogViewStyle standard();
};
