/*
 * Describes one connection line with every value optional. An absent delay is therefore not a
 * delay of 0, and code that compares lines has to treat the two apart.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct LineData
{
  static constexpr const char *typeName = "LineData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<QString> conn_address;
  std::optional<qint64> conn_port;
  std::optional<QString> conn_sni;
  std::optional<qint64> middle_delay;
  std::optional<qint64> delay;

  static LineData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const LineData &) const = default;
};
