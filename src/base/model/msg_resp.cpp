/*
 * Maps a message list and its newTimeDelay number to and from JSON through one shared key table.
 */
#include "model/msg_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("newTimeDelay", &MsgResp::newTimeDelay),
    field("list", &MsgResp::list));
} // namespace

MsgResp MsgResp::fromJson(const Json &json)
{
  return readRecord<MsgResp>(json, kFields);
}

Json MsgResp::toJson() const
{
  return writeRecord(*this, kFields);
}
