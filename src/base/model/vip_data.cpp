/*
 * Converts one VIP offer between JSON and VipData by a key table that both directions use.
 */
#include "model/vip_data.h"

#include "json/record_io.h"

namespace {
// Members are named by pointer, so a misspelt member fails to compile, whereas a misspelt key
// compiles and refers to a different JSON entry.
const auto kFields = std::make_tuple(
    field("id", &VipData::id),
    field("sku", &VipData::sku),
    field("title", &VipData::title),
    field("priceAccount", &VipData::priceAccount),
    field("unit", &VipData::unit),
    field("duration", &VipData::duration),
    field("price", &VipData::price),
    field("comment", &VipData::comment),
    field("desc", &VipData::desc),
    field("discount", &VipData::discount),
    field("status", &VipData::status),
    field("smallDesc", &VipData::smallDesc),
    field("isYes", &VipData::isYes),
    field("level", &VipData::level));
} // namespace

VipData VipData::fromJson(const Json &json)
{
  return readRecord<VipData>(json, kFields);
}

Json VipData::toJson() const
{
  return writeRecord(*this, kFields);
}
