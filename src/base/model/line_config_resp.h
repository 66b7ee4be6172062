/*
 * Keeps config and name as separate optionals; test each on its own, as one may be present without
 * the other.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct LineConfigResp
{
  static constexpr const char *typeName = "LineConfigResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QString> config;
  std::optional<QString> name;

  static LineConfigResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const LineConfigResp &) const = default;
};
