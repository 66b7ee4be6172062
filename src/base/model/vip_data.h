/*
 * Holds one VIP offer as values that convert to and from JSON.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct VipData
{
  static constexpr const char *typeName = "VipData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<QString> sku;
  std::optional<QString> title;
  // A double, while price is text, so comparing the two needs a conversion; operator== compares
  // this one exactly, without a tolerance.
  std::optional<double> priceAccount;
  std::optional<QString> unit;
  std::optional<QString> duration;
  std::optional<QString> price;
  std::optional<QString> comment;
  std::optional<QString> desc;
  std::optional<QString> discount;
  std::optional<qint64> status;
  std::optional<QString> smallDesc;
  bool isYes = false;
  std::optional<qint64> level;

  static VipData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const VipData &) const = default;
};
