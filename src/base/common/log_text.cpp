/*
 * Walks over at most maxChars UTF-16 units, replaces control characters by visible escapes and
 * notes how many units were cut.
 */
#include "common/log_text.h"

QString LogText::bounded(const QString &text, qsizetype maxChars)
{
  QString out;
  // The limit counts input, not output, so escapes can make the result longer than maxChars.
  const qsizetype shown = std::min(text.size(), maxChars);
  out.reserve(shown + 16);
  for (qsizetype i = 0; i < shown; ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
    case '\n':
      out += QLatin1String("\\n");
      break;
    case '\r':
      out += QLatin1String("\\r");
      break;
    case '\t':
      out += QLatin1String("\\t");
      break;
    default:
      // Other control characters and the Unicode line and paragraph separators.
      if (c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  // With the limit at 300, a text of 310 ends in "…(+10 characters)"; one of exactly 300 gets no
  // note.
  if (text.size() > maxChars) out += QStringLiteral("…(+%1 characters)").arg(text.size() - maxChars);
  return out;
}

std::string LogText::bounded(const std::string &utf8, qsizetype maxChars)
{
  return bounded(QString::fromStdString(utf8), maxChars).toStdString();
}
