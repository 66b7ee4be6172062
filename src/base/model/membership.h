#pragma once

#include <QString>

#include "model/user_resp.h"

// The short membership texts built from a user record and the clock, in the current
// language. Each takes the current time in ms since the epoch (the system clock by default).
namespace Membership {

qint64 nowMs();

// Remaining membership time in ms; negative once expired (an absent expiry counts as 0).
qint64 getDifferValue(const UserResp &user, qint64 now = nowMs());
// Tier prefix: "Trial ", "Gold VIP, ", "Black Gold, ", or "Membership expired"; empty once expired.
QString getVipTitle1(const UserResp &user, qint64 now = nowMs());
// Remaining-time count.
QString getVipTitle2(const UserResp &user, qint64 now = nowMs());
// Remaining-time unit with " left" (none for the trial).
QString getVipTitle3(const UserResp &user, qint64 now = nowMs());
// Credited time: count and unit.
QString getFreeTime1(const UserResp &user);
QString getFreeTime2(const UserResp &user);
// The badge of the membership card: "Expired", "Free VIP", "Gold VIP", "Black Gold", or empty.
QString tierLabel(const UserResp &user);

// How the pages join them.
QString homeStatusLine(const UserResp &user, qint64 now = nowMs());
QString accountCardLine(const UserResp &user, qint64 now = nowMs());
QString shareLongTime(const UserResp &user);

} // namespace Membership
