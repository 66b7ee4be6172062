/*
 * Converts a session list and its maxClient number to and from JSON through one key table for both
 * directions.
 */
#include "model/user_session_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("maxClient", &UserSessionResp::maxClient),
    field("list", &UserSessionResp::list));
} // namespace

UserSessionResp UserSessionResp::fromJson(const Json &json)
{
  return readRecord<UserSessionResp>(json, kFields);
}

Json UserSessionResp::toJson() const
{
  return writeRecord(*this, kFields);
}
