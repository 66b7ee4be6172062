#include "core/log_entry.h"

#include <algorithm>
#include <array>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::array kToneRules{
    LogEntry::ToneRule{"[STDERR]"_L1, LogEntry::Tone::standardError},
    LogEntry::ToneRule{"[STDOUT]"_L1, LogEntry::Tone::standardOutput},
    LogEntry::ToneRule{"error"_L1, LogEntry::Tone::error},
    LogEntry::ToneRule{"Error"_L1, LogEntry::Tone::error},
    LogEntry::ToneRule{"warn"_L1, LogEntry::Tone::warning},
    LogEntry::ToneRule{"Warn"_L1, LogEntry::Tone::warning},
    LogEntry::ToneRule{"Starting"_L1, LogEntry::Tone::lifecycle},
    LogEntry::ToneRule{"stopping"_L1, LogEntry::Tone::lifecycle},
};

constexpr char16_t kEscape = 0x1B;
constexpr char16_t kBell = 0x07;
constexpr char16_t kControlSequence = 0x9B; // the one-character form of ESC [

// The index just past the escape sequence that starts at i (text[i] is ESC or the one-character
// CSI); text.size() when it runs to the end unfinished.
qsizetype sequenceEnd(QStringView text, qsizetype i)
{
  const qsizetype n = text.size();
  qsizetype j = i + 1;
  if (text[i].unicode() == kEscape) {
    if (j >= n) return n;
    const char16_t kind = text[j].unicode();
    if (kind == u']') {
      // Operating-system command (a window title): up to BEL or ESC backslash.
      for (++j; j < n; ++j) {
        if (text[j].unicode() == kBell) return j + 1;
        if (text[j].unicode() == kEscape && j + 1 < n && text[j + 1] == u'\\') return j + 2;
      }
      return n;
    }
    if (kind != u'[') {
      // Two-character forms, with intermediate bytes (0x20-0x2F) before the final one.
      while (j < n && text[j].unicode() >= 0x20 && text[j].unicode() <= 0x2F)
        ++j;
      return j < n ? j + 1 : n;
    }
    ++j;
  }
  // Control sequence: parameters (0x30-0x3F), intermediates (0x20-0x2F), a final 0x40-0x7E.
  while (j < n && text[j].unicode() >= 0x20 && text[j].unicode() <= 0x3F)
    ++j;
  return j < n ? j + 1 : n;
}

bool startsSequence(QChar c)
{
  return c.unicode() == kEscape || c.unicode() == kControlSequence;
}

} // namespace

std::span<const LogEntry::ToneRule> LogEntry::toneRules()
{
  return kToneRules;
}

LogEntry::Tone LogEntry::toneOf(QStringView entry)
{
  for (const ToneRule &rule : kToneRules) {
    if (entry.contains(rule.mark)) return rule.tone;
  }
  return Tone::plain;
}

QString LogEntry::withoutEscapes(const QString &text)
{
  const auto first = std::find_if(text.cbegin(), text.cend(), startsSequence);
  if (first == text.cend()) return text;
  QString clean;
  clean.reserve(text.size());
  const QStringView view(text);
  qsizetype i = 0;
  while (i < view.size()) {
    if (startsSequence(view[i])) {
      i = sequenceEnd(view, i);
    } else {
      clean.append(view[i]);
      ++i;
    }
  }
  return clean;
}
