/*
 * Carries the outcome of a login as two independent optionals, so a missing token can be told from
 * an empty one.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"

struct LoginResp
{
  static constexpr const char *typeName = "LoginResp";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  std::optional<QString> token;
  std::optional<QString> realPassword;

  static LoginResp fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const LoginResp &) const = default;
};
