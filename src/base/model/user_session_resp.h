/*
 * Groups a list of sessions with a number that may be missing.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/user_session_data.h"

struct UserSessionResp
{
  static constexpr const char *typeName = "UserSessionResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> maxClient;
  // Check for a value before iterating, since a missing list is distinct from an empty one.
  std::optional<QList<UserSessionData>> list;

  static UserSessionResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const UserSessionResp &) const = default;
};
