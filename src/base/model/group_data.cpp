/*
 * Converts a group together with its nodes: nodeList is a row of the table like the plain values,
 * so writing a group writes its nodes with it.
 */
#include "model/group_data.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("name", &GroupData::name),
    field("sort", &GroupData::sort),
    field("level", &GroupData::level),
    field("key", &GroupData::key),
    field("portrait", &GroupData::portrait),
    field("nodeList", &GroupData::nodeList),
    field("pingValue", &GroupData::pingValue));
} // namespace

GroupData GroupData::fromJson(const Json &json)
{
  return readRecord<GroupData>(json, kFields);
}

Json GroupData::toJson() const
{
  return writeRecord(*this, kFields);
}
