/*
 * Describes one session and, when known, the device it belongs to.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/device_resp.h"

struct UserSessionData
{
  static constexpr const char *typeName = "UserSessionData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> userId;
  std::optional<QString> token;
  std::optional<qint64> createTime;
  std::optional<qint64> ttl;
  // The flag is worded negatively: false means usable, and a missing value says neither, so the
  // caller has to choose a default.
  std::optional<bool> invalid;
  std::optional<QString> role;
  std::optional<qint64> level;
  std::optional<qint64> expireTime;
  std::optional<DeviceResp> device;

  static UserSessionData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const UserSessionData &) const = default;
};
