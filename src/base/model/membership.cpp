#include "model/membership.h"

#include <QDateTime>

#include <optional>

#include "l10n/texts.h"

namespace {

constexpr qint64 kDay = 86400000;
constexpr qint64 kHour = 3600000;
constexpr qint64 kMinute = 60000;

enum class Unit { Day, Hour, Minute };

struct Span
{
  qint64 count;
  Unit unit;
};

// The largest unit that fits; a day or more counts one more than the whole days (24 h up to
// just under 48 h reads 2 days), hours and minutes are not rounded up. Nothing under a minute.
std::optional<Span> largestUnit(qint64 t)
{
  // Each remainder feeds the next division: 5400000 gives 0 days, 1 hour and 30 minutes, and just
  // the hour is returned.
  const qint64 days = t / kDay;
  const qint64 hours = (t % kDay) / kHour;
  const qint64 minutes = ((t % kDay) % kHour) / kMinute;
  if (days >= 1) return Span{days + 1, Unit::Day};
  if (hours >= 1) return Span{hours, Unit::Hour};
  if (minutes >= 1) return Span{minutes, Unit::Minute};
  return std::nullopt;
}

QString unitText(Unit unit)
{
  const Texts &s = Texts::current();
  switch (unit) {
  case Unit::Day:
    return s.unitDay();
  case Unit::Hour:
    return s.unitHour();
  default:
    return s.unitMinute();
  }
}

} // namespace

qint64 Membership::nowMs()
{
  return QDateTime::currentMSecsSinceEpoch();
}

qint64 Membership::getDifferValue(const UserResp &user, qint64 now)
{
  // An absent expireTime counts as 0, which with a present-day now makes the difference negative
  // and the membership expired.
  return user.expireTime.value_or(0) - now;
}

QString Membership::getVipTitle1(const UserResp &user, qint64 now)
{
  if (getDifferValue(user, now) <= 0) return {};
  const Texts &s = Texts::current();
  switch (user.level) {
  case 1:
    return s.guestCountdown();
  case 2:
    return s.goldMemberPrefix();
  case 3:
    return s.blackMemberPrefix();
  default:
    return s.vipExpired();
  }
}

QString Membership::getVipTitle2(const UserResp &user, qint64 now)
{
  const qint64 left = getDifferValue(user, now);
  if (left < 1) return Texts::current().vipExpired();
  if (user.level == 0) return {};
  const auto span = largestUnit(left);
  return span ? QString::number(span->count) : Texts::current().vipExpired();
}

QString Membership::getVipTitle3(const UserResp &user, qint64 now)
{
  const qint64 left = getDifferValue(user, now);
  if (left < 1 || user.level == 0) return {};
  const auto span = largestUnit(left);
  QString text = span ? unitText(span->unit) : QString();
  if (user.level != 1) text += Texts::current().expireSuffix();
  return text;
}

// freeTime is a length, not a deadline, so no clock reading is needed.
QString Membership::getFreeTime1(const UserResp &user)
{
  if (user.freeTime < 1) return QStringLiteral("0");
  const auto span = largestUnit(user.freeTime);
  return span ? QString::number(span->count) : QString();
}

QString Membership::getFreeTime2(const UserResp &user)
{
  if (user.freeTime <= 0) return Texts::current().unitHour();
  const auto span = largestUnit(user.freeTime);
  return span ? unitText(span->unit) : QString();
}

QString Membership::tierLabel(const UserResp &user)
{
  const Texts &s = Texts::current();
  switch (user.level) {
  case 0:
    return s.expired();
  case 1:
    return s.freeVIP();
  case 2:
    return s.vip();
  case 3:
    return s.svip();
  default:
    return {};
  }
}

QString Membership::homeStatusLine(const UserResp &user, qint64 now)
{
  // One now serves all three parts; separate readings could pair a day count with an hour unit.
  // Level 2 with 7200000 left gives the gold prefix, 2, the hour unit and the suffix.
  return getVipTitle1(user, now) + getVipTitle2(user, now) + getVipTitle3(user, now);
}

QString Membership::accountCardLine(const UserResp &user, qint64 now)
{
  return Texts::current().expiredTime() + QLatin1Char(' ') + getVipTitle2(user, now) + getVipTitle3(user, now);
}

QString Membership::shareLongTime(const UserResp &user)
{
  // A freeTime of 90000000 (25 h) gives 2 followed by the day unit.
  return getFreeTime1(user) + getFreeTime2(user);
}
