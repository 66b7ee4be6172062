#pragma once

#include <QString>

// Text from the service as a widget shows it: a notice, a card or a toast lays out only what it
// can show. At most maxLines lines and maxChars characters in all, cut with "…"; a text
// within both comes back unchanged.
namespace DisplayText {

QString bounded(const QString &text, int maxLines, qsizetype maxChars);

// One line of a name, a title or a price (a location, a plan, a device, a user).
inline QString line(const QString &text)
{
  return bounded(text, 1, 120);
}

} // namespace DisplayText
