/*
 * Holds the values of a created order, each of which may be missing on its own.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct OrderCreateResp
{
  static constexpr const char *typeName = "OrderCreateResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<qint64> orderId;
  std::optional<QString> qrcode;
  // Independent of qrcode: either can be present without the other, so check the one about to be
  // used.
  std::optional<QString> payUrl;
  std::optional<QString> tradoNo;
  std::optional<QString> payTarget;

  static OrderCreateResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const OrderCreateResp &) const = default;
};
