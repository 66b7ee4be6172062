/*
 * Converts an order-creation record to and from JSON, using the same key table for both
 * directions.
 */
#include "model/order_create_resp.h"

#include "json/record_io.h"

namespace {
// Changing a quoted key changes reading and writing together, so JSON produced under the old key
// no longer matches.
const auto kFields = std::make_tuple(
    field("id", &OrderCreateResp::id),
    field("orderId", &OrderCreateResp::orderId),
    field("qrcode", &OrderCreateResp::qrcode),
    field("payUrl", &OrderCreateResp::payUrl),
    field("tradoNo", &OrderCreateResp::tradoNo),
    field("payTarget", &OrderCreateResp::payTarget));
} // namespace

OrderCreateResp OrderCreateResp::fromJson(const Json &json)
{
  return readRecord<OrderCreateResp>(json, kFields);
}

Json OrderCreateResp::toJson() const
{
  return writeRecord(*this, kFields);
}
