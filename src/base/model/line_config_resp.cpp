/*
 * Reads and writes two texts, config and name, through one table; config passes as text and is not
 * parsed here.
 */
#include "model/line_config_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("config", &LineConfigResp::config),
    field("name", &LineConfigResp::name));
} // namespace

LineConfigResp LineConfigResp::fromJson(const Json &json)
{
  return readRecord<LineConfigResp>(json, kFields);
}

Json LineConfigResp::toJson() const
{
  return writeRecord(*this, kFields);
}
