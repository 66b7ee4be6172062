/*
 * Reads the two login texts, token and realPassword, and writes them back out under the same keys.
 */
#include "model/login_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("token", &LoginResp::token),
    field("realPassword", &LoginResp::realPassword));
} // namespace

LoginResp LoginResp::fromJson(const Json &json)
{
  return readRecord<LoginResp>(json, kFields);
}

Json LoginResp::toJson() const
{
  return writeRecord(*this, kFields);
}
