#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// Dates of messages, and which addresses the client hands to the browser.
class MyUtil
{
public:
  // A 13-digit stamp is milliseconds since the epoch, a 16-digit one microseconds; anything
  // else (0 included) means now. Local time.
  static QDateTime timestampToDate(qint64 stamp);
  // "2024-05-01 08:09:10" for a millisecond stamp; an instant with microseconds keeps two
  // digits of the fraction.
  static QString timestampToDateStr(qint64 stamp);
  // A valid http or https address with a host. Addresses from the service reach the browser
  // only then: another scheme could start a program.
  static bool isWebAddress(const QUrl &url);
};
