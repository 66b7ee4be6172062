/*
 * Holds the answer to an update check as independent optional values.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct UpdateResp
{
  static constexpr const char *typeName = "UpdateResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QString> newAppVersion;
  std::optional<qint64> newAppBuild;
  std::optional<QString> updateTitle;
  std::optional<QString> updateContent;
  // Testing the optional itself only asks whether a value is present: one that holds false still
  // tests as true, so read the value or use value_or(false).
  std::optional<bool> isForce;
  std::optional<bool> hasNewVersion;
  std::optional<bool> showDialog;
  std::optional<QString> appId;
  std::optional<QString> appUrl;

  static UpdateResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const UpdateResp &) const = default;
};
