#pragma once

// One generic reader and writer for every record. A record lists its fields once, as a
// table of (JSON key, member pointer) in declared order:
//
//   static const auto kFields = std::make_tuple(field("id", &NodeData::id), ...);
//   NodeData NodeData::fromJson(const Json &j) { return readRecord<NodeData>(j, kFields); }
//   Json NodeData::toJson() const { return writeRecord(*this, kFields); }
//
// Reading: scalar and record fields go through the lenient convert(); an absent result
// keeps the default. List fields are strict: a value that is not an array, or an element
// that converts to absent, fails the whole record with a TypeError.
// Writing: every key in declared order, absent fields as null.
//
// Heavy: include it from .cpp files only.

#include <tuple>
#include <vector>

#include "json/json_convert.h"

template<class R, class M> struct Field
{
  const char *key;
  M R::*member;
};

template<class R, class M> constexpr Field<R, M> field(const char *key, M R::*member)
{
  return {key, member};
}

namespace RecordIo {

template<class T> Json toJsonValue(const T &value)
{
  if constexpr (JsonConvert::IsOptional<T>::value) {
    return value ? toJsonValue(*value) : Json();
  } else if constexpr (JsonConvert::IsQList<T>::value) {
    Json array = Json::array();
    auto &vec = array.template get_ref<Json::array_t &>();
    vec.reserve(size_t(value.size()));
    for (const auto &e : value) vec.push_back(toJsonValue(e));
    return array;
  } else if constexpr (std::is_same_v<T, QString>) {
    return value.toStdString();
  } else if constexpr (JsonConvert::Record<T>) {
    return value.toJson();
  } else {
    return Json(value);
  }
}

template<class M> void readField(const char *key, const Json &value, M &member)
{
  using V = typename JsonConvert::IsOptional<M>::Value;
  if constexpr (JsonConvert::IsQList<V>::value) {
    using E = typename JsonConvert::IsQList<V>::Element;
    if (value.is_null()) return;
    if (!value.is_array()) {
      throw TypeError(std::string("'") + key + "': expected a list of " + JsonConvert::typeName<E>() + ", got " + JsonConvert::kindName(value));
    }
    V list;
    list.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    for (const auto &element : value) {
      auto converted = JsonConvert::convert<E>(element);
      if (!converted) {
        throw TypeError(std::string("'") + key + "'[" + std::to_string(index) + "]: " + JsonConvert::kindName(element) + " is not a " + JsonConvert::typeName<E>());
      }
      list.push_back(std::move(*converted));
      ++index;
    }
    member = std::move(list);
  } else {
    if (auto converted = JsonConvert::convert<V>(value)) member = std::move(*converted);
  }
}

// Reads json into a default record. Keys are visited in declared order; replies usually
// list them in that same order, so the next stored key is tried before a search.
template<class R, class... M> R readRecord(const Json &json, const std::tuple<Field<R, M>...> &fields)
{
  if (!json.is_object()) throw TypeError(std::string(R::typeName) + ": expected an object, got " + JsonConvert::kindName(json));
  R record;
  const auto &object = json.template get_ref<const Json::object_t &>();
  auto hint = object.begin();
  static const Json null;
  std::apply(
      [&](const auto &...f) {
        auto one = [&](const auto &fd) {
          const Json *value = &null;
          if (hint != object.end() && hint->first == fd.key) {
            value = &hint->second;
            ++hint;
          } else if (auto it = object.find(fd.key); it != object.end()) {
            value = &it->second;
            hint = std::next(it);
          }
          readField(fd.key, *value, record.*(fd.member));
        };
        (one(f), ...);
      },
      fields);
  return record;
}

template<class R, class... M> Json writeRecord(const R &record, const std::tuple<Field<R, M>...> &fields)
{
  Json json = Json::object();
  // Keys are unique in a field table, so append without the map's look-up.
  auto &items = static_cast<std::vector<std::pair<const std::string, Json>> &>(json.template get_ref<Json::object_t &>());
  items.reserve(sizeof...(M));
  std::apply([&](const auto &...f) { (items.emplace_back(f.key, toJsonValue(record.*(f.member))), ...); }, fields);
  return json;
}

} // namespace RecordIo

using RecordIo::readRecord;
using RecordIo::writeRecord;
