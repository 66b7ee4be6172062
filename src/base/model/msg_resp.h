/*
 * Carries a list of messages together with a plain number.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/msg_data.h"

struct MsgResp
{
  static constexpr const char *typeName = "MsgResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  qint64 newTimeDelay = 0;
  // No list and an empty list are different values here, and operator== tells them apart.
  std::optional<QList<MsgData>> list;

  static MsgResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const MsgResp &) const = default;
};
