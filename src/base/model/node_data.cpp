/*
 * Converts a node record to and from JSON, with reading and writing both driven by one table of
 * key and member pairs.
 */
#include "model/node_data.h"

#include "json/record_io.h"

namespace {
// The key text is independent of the member's name: renaming a member leaves the JSON unchanged,
// while editing a string changes what is read and what is written. The tuple's type follows from
// its entries, hence auto.
const auto kFields = std::make_tuple(
    field("id", &NodeData::id),
    field("name", &NodeData::name),
    field("desc", &NodeData::desc),
    field("portrait", &NodeData::portrait),
    field("area_ids", &NodeData::area_ids),
    field("ping_ip", &NodeData::ping_ip),
    field("ping_value", &NodeData::ping_value),
    field("key", &NodeData::key),
    field("ping_type", &NodeData::ping_type),
    field("level", &NodeData::level),
    field("type", &NodeData::type),
    field("describe", &NodeData::describe),
    field("dlrate", &NodeData::dlrate),
    field("uprate", &NodeData::uprate),
    field("notes", &NodeData::notes),
    field("tos", &NodeData::tos),
    field("hidden", &NodeData::hidden),
    field("sort", &NodeData::sort),
    field("area", &NodeData::area),
    field("tags", &NodeData::tags),
    field("status", &NodeData::status),
    field("vpn_line_list", &NodeData::vpn_line_list),
    field("weight", &NodeData::weight),
    field("groupName", &NodeData::groupName));
} // namespace

NodeData NodeData::fromJson(const Json &json)
{
  return readRecord<NodeData>(json, kFields);
}

Json NodeData::toJson() const
{
  return writeRecord(*this, kFields);
}
