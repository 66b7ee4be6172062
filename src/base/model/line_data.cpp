/*
 * Maps a line's address, port, SNI and delays to and from JSON. The keys keep the underscores of
 * the members, so conn_port is looked up, not connPort.
 */
#include "model/line_data.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("id", &LineData::id),
    field("conn_address", &LineData::conn_address),
    field("conn_port", &LineData::conn_port),
    field("conn_sni", &LineData::conn_sni),
    field("middle_delay", &LineData::middle_delay),
    field("delay", &LineData::delay));
} // namespace

LineData LineData::fromJson(const Json &json)
{
  return readRecord<LineData>(json, kFields);
}

Json LineData::toJson() const
{
  return writeRecord(*this, kFields);
}
