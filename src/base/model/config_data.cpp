/*
 * Reads and writes the four settings through one key table, so a key changed there changes in both
 * directions together.
 */
#include "model/config_data.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("openAdAddress", &ConfigData::openAdAddress),
    field("freeDesc", &ConfigData::freeDesc),
    field("guideCloseText", &ConfigData::guideCloseText),
    field("domains", &ConfigData::domains));
} // namespace

ConfigData ConfigData::fromJson(const Json &json)
{
  return readRecord<ConfigData>(json, kFields);
}

Json ConfigData::toJson() const
{
  return writeRecord(*this, kFields);
}
