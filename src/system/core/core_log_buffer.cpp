#include "core/core_log_buffer.h"

#include <QDateTime>

namespace {

constexpr qsizetype kMaxEntries = 2000;

} // namespace

void CoreLogBuffer::add(const QString &message)
{
  // Built to its exact size: an entry can be a whole chunk of the core's output, and each
  // append beyond the capacity would leave room for half as much again, kept with the entry.
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  QString entry;
  entry.reserve(stamp.size() + 3 + message.size());
  entry.append(QLatin1Char('[')).append(stamp).append(QLatin1String("] ")).append(message);
  _entries.append(std::move(entry));
  if (_entries.size() > kMaxEntries) {
    _entries.removeFirst();
    ++_firstNumber;
  }
}

void CoreLogBuffer::clear()
{
  _firstNumber += quint64(_entries.size());
  _entries.clear();
}
