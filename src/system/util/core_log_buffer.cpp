/*
 * Keeps the newest 2000 log lines, each stamped with local time, and counts those that left in
 * _firstNumber.
 */
#include "util/core_log_buffer.h"

#include <QDateTime>

namespace {

constexpr qsizetype kMaxEntries = 2000;

} // namespace

void CoreLogBuffer::add(const QString &message)
{
  _entries.append(QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("] ") +
                  message);
  if (_entries.size() > kMaxEntries) {
    _entries.removeFirst();
    ++_firstNumber;
  }
}

void CoreLogBuffer::clear()
{
  // Cleared lines count as gone, so numbering continues: 5 with 10 entries becomes 15.
  _firstNumber += quint64(_entries.size());
  _entries.clear();
}
