#pragma once

// The reply envelope of the service: {"code": .., "msg": .., "data": ..}. Read only.
// Heavy (pulls in the conversion layer): include it from .cpp files only.

#include <QString>

#include <optional>

#include "model/json_convert_registry.h"

namespace ResultCode {
inline constexpr qint64 success = 0;
inline constexpr qint64 invalidSession = 401;
inline constexpr qint64 silentFailure = -1; // a failure that callers do not announce
} // namespace ResultCode

template<class T> struct BaseResp
{
  std::optional<qint64> code;
  std::optional<QString> msg;
  std::optional<T> data;

  // Throws TypeError for a code that is not a JSON integer (the text "0" included), a msg
  // that is not text, or a list payload whose elements are not objects.
  static BaseResp fromJson(const Json &json)
  {
    if (!json.is_object()) throw TypeError("reply envelope: expected an object, got " + JsonConvert::kindName(json));
    BaseResp resp;
    if (auto it = json.find("code"); it != json.end() && !it->is_null()) {
      if (!it->is_number_integer()) throw TypeError("reply envelope: 'code' is " + JsonConvert::kindName(*it) + ", not an integer");
      resp.code = it->template get<qint64>();
    }
    if (auto it = json.find("msg"); it != json.end() && !it->is_null()) {
      if (!it->is_string()) throw TypeError("reply envelope: 'msg' is " + JsonConvert::kindName(*it) + ", not a text");
      resp.msg = QString::fromStdString(it->template get<std::string>());
    }
    if (auto it = json.find("data"); it != json.end()) resp.data = JsonConvert::fromJsonAsT<T>(*it);
    return resp;
  }
};
