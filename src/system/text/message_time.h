#pragma once

#include <QDateTime>
#include <QString>

// When a message of the service was written: its stamp read as a time and shown as a date.
class MessageTime
{
public:
  // A 13-digit stamp is milliseconds since the epoch, a 16-digit one microseconds; anything
  // else (0 included) means now. Local time.
  static QDateTime timestampToDate(qint64 stamp);
  // "2024-05-01 08:09:10" for a millisecond stamp; an instant with microseconds keeps two
  // digits of the fraction.
  static QString timestampToDateStr(qint64 stamp);
};
