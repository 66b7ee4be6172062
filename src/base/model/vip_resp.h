/*
 * Groups a list of VIP offers with two settings.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/vip_data.h"

struct VipResp
{
  static constexpr const char *typeName = "VipResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QList<VipData>> list;
  // Missing and false are separate states, and operator== treats two records that differ only in
  // this as unequal.
  std::optional<bool> chencang;
  std::optional<qint64> control;

  static VipResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const VipResp &) const = default;
};
