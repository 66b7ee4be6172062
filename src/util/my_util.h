#pragma once

#include <QDateTime>
#include <QString>

// Dates of messages.
class MyUtil
{
public:
  // A 13-digit stamp is milliseconds since the epoch, a 16-digit one microseconds; anything
  // else (0 included) means now. Local time.
  static QDateTime timestampToDate(qint64 stamp);
  // "2024-05-01 08:09:10" for a millisecond stamp; an instant with microseconds keeps two
  // digits of the fraction.
  static QString timestampToDateStr(qint64 stamp);
};
