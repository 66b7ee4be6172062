/*
 * Converts a list of VIP offers and two accompanying settings to and from JSON through one key
 * table.
 */
#include "model/vip_resp.h"

#include "json/record_io.h"

namespace {
const auto kFields = std::make_tuple(
    field("list", &VipResp::list),
    field("chencang", &VipResp::chencang),
    field("control", &VipResp::control));
} // namespace

VipResp VipResp::fromJson(const Json &json)
{
  return readRecord<VipResp>(json, kFields);
}

Json VipResp::toJson() const
{
  return writeRecord(*this, kFields);
}
