/*
 * Converts a message record to and from JSON through one table of keys and members that both
 * directions share, so a member left out of it is neither read nor written.
 */
#include "model/msg_data.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("id", &MsgData::id),
    field("title", &MsgData::title),
    field("content", &MsgData::content),
    field("url", &MsgData::url),
    field("type", &MsgData::type),
    field("createTime", &MsgData::createTime),
    field("isRead", &MsgData::isRead));
} // namespace

MsgData MsgData::fromJson(const Json &json)
{
  return readRecord<MsgData>(json, kFields);
}

Json MsgData::toJson() const
{
  return writeRecord(*this, kFields);
}
