#pragma once

#include <QString>

// The service names its groups, nodes, lines and plans, and writes its price notes, in Chinese.
// With the English interface these are shown in English, by a fixed table of fragments.
class BackendI18n
{
public:
  // The text to show for a text from the service: its English form while the interface is
  // English, otherwise the text as it came. Empty for an empty text.
  static QString of(const QString &text);
  // Known fragments replaced by their English (the longest first, so "印度尼西亚" is not read as
  // "印度" + "尼西亚"), full-width brackets made plain, and "折合 USD 0.12 / 天" made "≈ USD 0.12/day".
  static QString toEnglish(const QString &text);
};
