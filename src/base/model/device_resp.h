/*
 * Describes a device as a value in which every member is optional, so a detail that was not given
 * stays distinct from an empty text or a zero.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct DeviceResp
{
  static constexpr const char *typeName = "DeviceResp";
  // Must stay true while the type is in JsonConvertClassCollection, whose static_assert stops the
  // build otherwise.
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<qint64> eid;
  std::optional<QString> model;
  std::optional<QString> osVersion;
  std::optional<QString> language;
  std::optional<QString> brand;
  std::optional<QString> osType;
  std::optional<QString> osName;
  std::optional<QString> countryCode;
  std::optional<QString> country;
  std::optional<QString> region;
  std::optional<QString> city;
  std::optional<QString> simCode;
  std::optional<QString> deviceName;
  std::optional<QString> deviceCountry;
  std::optional<QString> uuid;
  std::optional<QString> packageName;
  std::optional<QString> flavor;
  std::optional<QString> appVersionName;
  std::optional<qint64> appVersionCode;

  static DeviceResp fromJson(const Json &json);
  Json toJson() const;
  // An absent member equals another absent one, but not an empty text.
  bool operator==(const DeviceResp &) const = default;
};
