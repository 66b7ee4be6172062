/*
 * Maps the tone of a log entry to its colour and builds the standard look of the viewer, which
 * both the model and the page read.
 */
#include "page/log_view_style.h"

#include "ui/kit/app_style.h"

QColor LogViewStyle::colourOf(LogEntry::Tone tone) const
{
  // There is no default, so plain and a value outside the list both reach the return at the end.
  switch (tone) {
  case LogEntry::Tone::standardError:
    return standardError;
  case LogEntry::Tone::standardOutput:
    return standardOutput;
  case LogEntry::Tone::error:
    return error;
  case LogEntry::Tone::warning:
    return warning;
  case LogEntry::Tone::lifecycle:
    return lifecycle;
  case LogEntry::Tone::plain:
    break;
  }
  return plain;
}

LogViewStyle LogViewStyle::standard()
{
  using namespace AppStyle;
  LogViewStyle style;
  style.background = QColor(0x00, 0x00, 0x00);
  style.hint = QColor(0x9E, 0x9E, 0x9E);
  style.selection = white(40);
  style.plain = onBrand;
  style.standardError = QColor(0xE5, 0x73, 0x73);  // light red
  style.standardOutput = QColor(0x81, 0xC7, 0x84); // light green
  style.error = QColor(0xEF, 0x53, 0x50);          // red
  style.warning = QColor(0xFF, 0xB7, 0x4D);        // light orange
  style.lifecycle = QColor(0x64, 0xB5, 0xF6);      // light blue
  style.fab = brandStart;
  style.fabHover = brandHover;
  style.fabSymbol = onBrand;
  // The header leaves this size and fabSize at 0, so a style not built here needs its own values.
  style.fontSize = 17;
  style.fabSize = 72;
  return style;
}
