/*
 * Holds one message as plain values that convert to and from JSON.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct MsgData
{
  static constexpr const char *typeName = "MsgData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<QString> title;
  std::optional<QString> content;
  std::optional<QString> url;
  std::optional<qint64> type;
  std::optional<qint64> createTime;
  // Three states are possible, no value, false and true, so test for presence before reading the
  // flag.
  std::optional<bool> isRead;

  static MsgData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const MsgData &) const = default;
};
