#include "ui/kit/display_text.h"

QString DisplayText::bounded(const QString &text, int maxLines, qsizetype maxChars)
{
  // Only the part that can be shown is looked at: a text of megabytes costs no more than a short one.
  qsizetype end = 0;
  int lines = 1;
  bool cut = false;
  while (end < text.size()) {
    if (end == maxChars) {
      cut = true;
      break;
    }
    if (text.at(end) == QLatin1Char('\n')) {
      if (lines == maxLines) {
        cut = true;
        break;
      }
      ++lines;
    }
    ++end;
  }
  if (!cut) return text;
  QString shown = text.left(end);
  while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char(' ')))
    shown.chop(1);
  return shown + QStringLiteral("…");
}
