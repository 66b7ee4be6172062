/*
 * Carries settings as a plain value; the members are not optional, so an unset guideCloseText
 * reads the same as an empty one.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "velka_build_config.h"

struct ConfigData
{
  static constexpr const char *typeName = "ConfigData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  // Starts as the built-in web site, not blank.
  QString openAdAddress = BuildConfig::webSite();
  QString freeDesc;
  QString guideCloseText;
  QList<QString> domains;

  static ConfigData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const ConfigData &) const = default;
};
