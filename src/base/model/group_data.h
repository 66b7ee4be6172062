/*
 * Holds a group and its nodes by value, so changing a copy leaves the source alone.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/node_data.h"

struct GroupData
{
  static constexpr const char *typeName = "GroupData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QString> name;
  std::optional<qint64> sort;
  std::optional<qint64> level;
  std::optional<QString> key;
  std::optional<QString> portrait;
  std::optional<QList<NodeData>> nodeList;
  // Never absent: it starts at 10000, which a reader cannot tell from a 10000 that was set.
  qint64 pingValue = 10000;

  static GroupData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const GroupData &) const = default;
};
