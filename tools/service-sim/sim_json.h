#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <nlohmann/json.hpp>

#include "sim_json_fwd.h"

// Writing and reading the service's JSON by key name. The simulator states every key itself
// (it shares no record code with the client), so a key the client spells differently shows
// up as a missing value on the client's side, or as a refused request on this side.
namespace SimJson {

inline Json text(const QString &value)
{
  return value.toStdString();
}

inline Json texts(const QStringList &values)
{
  Json list = Json::array();
  for (const QString &v : values)
    list.push_back(v.toStdString());
  return list;
}

// A list of records, each written by its toJson().
template<class Record> Json list(const QList<Record> &records)
{
  Json out = Json::array();
  for (const Record &r : records)
    out.push_back(r.toJson());
  return out;
}

// Sets key only when there is a value: what the service has no value for, it leaves out.
inline void put(Json &object, const char *key, const std::optional<QString> &value)
{
  if (value) object[key] = text(*value);
}

template<class T> void put(Json &object, const char *key, const std::optional<T> &value)
{
  if (value) object[key] = *value;
}

// The text at key, or nothing when it is missing or not a text.
inline std::optional<QString> textAt(const Json &object, const char *key)
{
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// The number at key, or nothing when it is missing or not a number.
inline std::optional<qint64> numberAt(const Json &object, const char *key)
{
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<qint64>();
}

} // namespace SimJson
