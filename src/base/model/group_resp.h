/*
 * Wraps a list of groups in an optional, so no list at all can be told from a list without
 * entries.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/group_data.h"

struct GroupResp
{
  static constexpr const char *typeName = "GroupResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QList<GroupData>> list;

  static GroupResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const GroupResp &) const = default;
};
