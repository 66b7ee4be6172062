/*
 * Converts a user record to and from JSON. One key table serves both directions, so what toJson
 * writes under a key is looked up by fromJson under the same key.
 */
#include "model/user_resp.h"

#include "json/record_io.h"

namespace {
// The text "realPassword" is also searched for in global.cpp, which seals that entry of userInfo
// before the profile is stored, so the two spellings have to agree.
const auto kFields = std::make_tuple(
    field("id", &UserResp::id),
    field("eid", &UserResp::eid),
    field("userNumber", &UserResp::userNumber),
    field("username", &UserResp::username),
    field("email", &UserResp::email),
    field("phone", &UserResp::phone),
    field("displayName", &UserResp::displayName),
    field("avatar", &UserResp::avatar),
    field("havePassword", &UserResp::havePassword),
    field("role", &UserResp::role),
    field("level", &UserResp::level),
    field("vipType", &UserResp::vipType),
    field("expireTime", &UserResp::expireTime),
    field("status", &UserResp::status),
    field("canEnterShareCode", &UserResp::canEnterShareCode),
    field("agentNum", &UserResp::agentNum),
    field("freeTime", &UserResp::freeTime),
    field("realPassword", &UserResp::realPassword));
} // namespace

UserResp UserResp::fromJson(const Json &json)
{
  return readRecord<UserResp>(json, kFields);
}

Json UserResp::toJson() const
{
  return writeRecord(*this, kFields);
}
