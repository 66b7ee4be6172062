/*
 * Converts the wrapper object whose single key, list, holds the groups, using one table both ways.
 */
#include "model/group_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("list", &GroupResp::list));
} // namespace

GroupResp GroupResp::fromJson(const Json &json)
{
  return readRecord<GroupResp>(json, kFields);
}

Json GroupResp::toJson() const
{
  return writeRecord(*this, kFields);
}
