#pragma once

#include <QString>
#include <QStringView>

#include <span>

// How the log viewer reads one entry of the core's log: its tone (the colour it is shown in)
// and its text without terminal escape sequences.
class LogEntry
{
public:
  LogEntry() = delete;

  // What an entry's colour says; the viewer's style gives each one its colour.
  enum class Tone { standardError, standardOutput, error, warning, lifecycle, plain };

  struct ToneRule
  {
    QLatin1StringView mark; // an entry containing this (case-sensitive) ...
    Tone tone;              // ... takes this tone
  };

  // The rules in the order they are tried: the first one whose mark the entry contains decides,
  // so a "[STDERR]" entry that mentions "error" is still standardError.
  static std::span<const ToneRule> toneRules();
  // The tone of the first rule that entry meets; plain when it meets none.
  static Tone toneOf(QStringView entry);

  // text without the terminal escape sequences the core writes when it believes it writes to a
  // terminal (colours such as "\x1b[31m", cursor and title sequences). A sequence cut off at the
  // end of the text (the rest arrived with the next chunk) goes as well. Text without any
  // escape character comes back as it is, without a copy.
  static QString withoutEscapes(const QString &text);
};
