/*
 * Maps a device record to and from JSON with one table of key and member pairs. Both conversions
 * take that same table, so toJson writes under the keys that fromJson looks for.
 */
#include "model/device_resp.h"

#include "json/record_io.h"

namespace {
// A new member needs a row here as well as its declaration; without one it still counts in
// operator== but is neither read nor written.
const auto kFields = std::make_tuple(
    field("eid", &DeviceResp::eid),
    field("model", &DeviceResp::model),
    field("osVersion", &DeviceResp::osVersion),
    field("language", &DeviceResp::language),
    field("brand", &DeviceResp::brand),
    field("osType", &DeviceResp::osType),
    field("osName", &DeviceResp::osName),
    field("countryCode", &DeviceResp::countryCode),
    field("country", &DeviceResp::country),
    field("region", &DeviceResp::region),
    field("city", &DeviceResp::city),
    field("simCode", &DeviceResp::simCode),
    field("deviceName", &DeviceResp::deviceName),
    field("deviceCountry", &DeviceResp::deviceCountry),
    field("uuid", &DeviceResp::uuid),
    field("packageName", &DeviceResp::packageName),
    field("flavor", &DeviceResp::flavor),
    field("appVersionName", &DeviceResp::appVersionName),
    field("appVersionCode", &DeviceResp::appVersionCode));
} // namespace

DeviceResp DeviceResp::fromJson(const Json &json)
{
  return readRecord<DeviceResp>(json, kFields);
}

Json DeviceResp::toJson() const
{
  return writeRecord(*this, kFields);
}
