/*
 * Holds one user account record, mostly optional values beside a few plain numbers that start at
 * 0.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct UserResp
{
  static constexpr const char *typeName = "UserResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> id;
  std::optional<qint64> eid;
  std::optional<qint64> userNumber;
  std::optional<QString> username;
  std::optional<QString> email;
  std::optional<QString> phone;
  std::optional<QString> displayName;
  std::optional<QString> avatar;
  std::optional<bool> havePassword;
  std::optional<QString> role;
  // A plain number has no missing state, so a default-constructed record is indistinguishable from
  // one that was given 0. The same holds for agentNum and freeTime.
  qint64 level = 0;
  std::optional<QString> vipType;
  std::optional<qint64> expireTime;
  std::optional<qint64> status;
  std::optional<bool> canEnterShareCode;
  qint64 agentNum = 0;
  qint64 freeTime = 0;
  std::optional<QString> realPassword;

  static UserResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const UserResp &) const = default;
};
