#pragma once

// The lenient conversion of decoded JSON values into typed values and records.
//
// A value of the wrong JSON kind is converted where it can be (a number sent as text, a
// flag sent as 0/1) and otherwise dropped with a debug line, so that one odd field does
// not spoil a whole reply. Only list fields are strict (see record_io.h).
//
// Heavy: include it from .cpp files only.

#include <QList>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "common/type_error.h"
#include "json/json_fwd.h"
#include "json/json_log.h"

namespace JsonConvert {

// ---- type traits -------------------------------------------------------------------------

template<class T> struct IsQList : std::false_type {};
template<class E> struct IsQList<QList<E>> : std::true_type { using Element = E; };

template<class T> struct IsOptional : std::false_type { using Value = T; };
template<class V> struct IsOptional<std::optional<V>> : std::true_type { using Value = V; };

template<class T>
concept Record = requires(const Json &j, const T &r) {
  { T::typeName } -> std::convertible_to<const char *>;
  { T::fromJson(j) } -> std::same_as<T>;
  { r.toJson() } -> std::same_as<Json>;
};

// The names the conversion rules test, as text.
template<class T> std::string typeName()
{
  if constexpr (std::is_same_v<T, QString>) return "String";
  else if constexpr (std::is_same_v<T, qint64>) return "int";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, Json>) return "Map<String, dynamic>";
  else if constexpr (IsQList<T>::value) return "List<" + typeName<typename IsQList<T>::Element>() + ">";
  else if constexpr (Record<T>) return T::typeName;
  else return "dynamic";
}

// ---- the registry ------------------------------------------------------------------------

template<class... T> struct TypeList {};

// A record type is in the registry when it says so (inRegistry): each record owns its entry,
// so that reading a record needs no header that knows every record. The order in which list
// resolution tests them is json_convert_registry.h's.
template<class T> struct IsRegistered : std::bool_constant<requires { requires T::inRegistry; }> {};

// ---- text form and number parsing ---------------------------------------------------------

std::string kindName(const Json &value);

// The text form of a value: a whole number in decimal, a fractional one in the shortest
// form that reads back as the same number (".0" when whole), a boolean as true/false, a
// text as itself, objects and arrays as their JSON encoding.
std::string textForm(const Json &value);

// Decimal integer with optional sign, surrounding white space allowed.
std::optional<qint64> parseInt(std::string_view s);
// A real number with optional sign and exponent, surrounding white space allowed.
std::optional<double> parseDouble(std::string_view s);

void logAsTFailure(const std::string &type, const std::string &error);

// ---- _asT ----------------------------------------------------------------------------------

// Converts a value that is not already of kind T. Throws on failure (convert logs it);
// returns absent where the rules say so without a log line.
template<class T> std::optional<T> _asT(const Json &value)
{
  const std::string s = textForm(value);
  if constexpr (std::is_same_v<T, QString>) {
    return QString::fromStdString(s);
  } else if constexpr (std::is_same_v<T, qint64>) {
    if (auto i = parseInt(s)) return *i;
    if (auto d = parseDouble(s); d && std::isfinite(*d)) {
      const double t = std::trunc(*d);
      if (t >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
      if (t <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
      return static_cast<qint64>(t);
    }
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, double>) {
    if (auto d = parseDouble(s)) return *d;
    throw TypeError("FormatException: Invalid double " + s);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (s == "0" || s == "1") return s == "1";
    return s == "true";
  } else if constexpr (std::is_same_v<T, Json>) {
    if (!value.is_object()) throw TypeError("expected an object, got " + kindName(value));
    return value;
  } else if constexpr (Record<T>) {
    if constexpr (IsRegistered<T>::value) {
      if (!value.is_object()) throw TypeError("expected an object, got " + kindName(value));
      return T::fromJson(value);
    } else {
      throw TypeError(typeName<T>() + " unimplemented,you can try running the app again");
    }
  } else {
    throw TypeError(typeName<T>() + " unimplemented,you can try running the app again");
  }
}

// ---- convert -------------------------------------------------------------------------------

template<class T> bool isKind(const Json &value)
{
  if constexpr (std::is_same_v<T, QString>) return value.is_string();
  else if constexpr (std::is_same_v<T, qint64>) return value.is_number_integer() && !(value.is_number_unsigned() && value.template get<quint64>() > quint64(std::numeric_limits<qint64>::max()));
  else if constexpr (std::is_same_v<T, double>) return value.is_number_float();
  else if constexpr (std::is_same_v<T, bool>) return value.is_boolean();
  else if constexpr (std::is_same_v<T, Json>) return value.is_object();
  else return false;
}

template<class T> T takeKind(const Json &value)
{
  if constexpr (std::is_same_v<T, QString>) {
    const auto &s = value.template get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else {
    return value.template get<T>();
  }
}

// The value as T, or absent. Never throws.
template<class T> std::optional<T> convert(const Json &value)
{
  if (value.is_null()) return std::nullopt;
  if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, qint64> || std::is_same_v<T, double> || std::is_same_v<T, bool>
                || std::is_same_v<T, Json>) {
    if (isKind<T>(value)) return takeKind<T>(value);
  }
  try {
    return _asT<T>(value);
  } catch (const std::exception &e) {
    logAsTFailure(typeName<T>(), e.what());
    return std::nullopt;
  }
}

} // namespace JsonConvert
