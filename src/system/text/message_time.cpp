/*
 * Reads a numeric stamp by its decimal length into a time plus leftover microseconds, which
 * QDateTime cannot hold; both public methods go through instantOf().
 */
#include "text/message_time.h"

#include <chrono>

namespace {

struct Instant
{
  QDateTime time; // to the millisecond
  int micros = 0; // the microseconds within that millisecond
};

Instant instantOf(qint64 stamp)
{
  const int digits = int(QString::number(stamp).size());
  if (digits == 13) return {QDateTime::fromMSecsSinceEpoch(stamp), 0};
  if (digits == 16) {
    // 1714550950123456 splits into 1714550950123 ms and 456 µs.
    const qint64 ms = stamp / 1000;
    const int micros = int(stamp % 1000);
    return {QDateTime::fromMSecsSinceEpoch(ms), micros < 0 ? -micros : micros};
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return {QDateTime::fromMSecsSinceEpoch(us / 1000), int(us % 1000)};
}

} // namespace

QDateTime MessageTime::timestampToDate(qint64 stamp)
{
  return instantOf(stamp).time;
}

QString MessageTime::timestampToDateStr(qint64 stamp)
{
  const Instant instant = instantOf(stamp);
  QString text = instant.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  // Padded to three digits, so 7 µs is appended as "007".
  if (instant.micros != 0) text += QStringLiteral("%1").arg(instant.micros, 3, 10, QLatin1Char('0'));
  // Cuts ".123" off whole, but leaves ".12" of ".123456".
  text.chop(4);
  return text;
}
