/*
 * Describes one node as a set of values that may each be missing, among them a nested list of
 * lines.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/line_data.h"

struct NodeData
{
  static constexpr const char *typeName = "NodeData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<QString> desc;
  std::optional<QString> portrait;
  std::optional<QString> area_ids;
  std::optional<QString> ping_ip;
  // Missing is not the same as 0, so code that ranks nodes by this number must decide where a
  // missing one goes.
  std::optional<qint64> ping_value;
  std::optional<QString> key;
  std::optional<qint64> ping_type;
  std::optional<qint64> level;
  std::optional<qint64> type;
  std::optional<QString> describe;
  std::optional<qint64> dlrate;
  std::optional<qint64> uprate;
  std::optional<QString> notes;
  std::optional<QString> tos;
  std::optional<qint64> hidden;
  std::optional<qint64> sort;
  std::optional<QString> area;
  std::optional<QString> tags;
  std::optional<qint64> status;
  // The defaulted operator== compares this list element by element, so the same lines in another
  // order make two nodes unequal.
  std::optional<QList<LineData>> vpn_line_list;
  std::optional<qint64> weight;
  std::optional<QString> groupName;

  static NodeData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const NodeData &) const = default;
};
