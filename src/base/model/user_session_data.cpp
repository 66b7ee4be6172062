/*
 * Reads and writes one session record as JSON through a single key table.
 */
#include "model/user_session_data.h"

#include "json/record_io.h"

namespace {
// The device entry is itself a record, so its conversion nests inside this one; the other entries
// are single numbers, texts and flags.
const auto kFields = std::make_tuple(
    field("userId", &UserSessionData::userId),
    field("token", &UserSessionData::token),
    field("createTime", &UserSessionData::createTime),
    field("ttl", &UserSessionData::ttl),
    field("invalid", &UserSessionData::invalid),
    field("role", &UserSessionData::role),
    field("level", &UserSessionData::level),
    field("expireTime", &UserSessionData::expireTime),
    field("device", &UserSessionData::device));
} // namespace

UserSessionData UserSessionData::fromJson(const Json &json)
{
  return readRecord<UserSessionData>(json, kFields);
}

Json UserSessionData::toJson() const
{
  return writeRecord(*this, kFields);
}
