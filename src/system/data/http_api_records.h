#pragma once

// HttpApi's requests that read the reply's data as a record (or a list of records, or a value).
// Heavy: it pulls in the JSON library and every record, so it is included by the .cpp files that
// make such requests, not by headers.

#include <nlohmann/json.hpp>

#include "common/type_error.h"
#include "data/http_api.h"
#include "model/json_convert_registry.h"

namespace HttpApiRecords {

template<class T> T dataAs(Json data)
{
  if constexpr (std::is_same_v<T, std::optional<QString>>) {
    if (data.is_null()) return std::nullopt;
    return JsonConvert::fromJsonAsT<QString>(data);
  } else {
    auto value = JsonConvert::fromJsonAsT<T>(data);
    if (!value) throw TypeError("the reply holds no " + JsonConvert::typeName<T>());
    return std::move(*value);
  }
}

} // namespace HttpApiRecords

template<class T> QCoro::Task<T> HttpApi::get(const QString &path)
{
  Json data = co_await getData(path);
  co_return HttpApiRecords::dataAs<T>(std::move(data));
}

template<class T> QCoro::Task<T> HttpApi::post(const QString &path)
{
  Json data = co_await postData(path, std::nullopt);
  co_return HttpApiRecords::dataAs<T>(std::move(data));
}

template<class T> QCoro::Task<T> HttpApi::post(const QString &path, Json body)
{
  Json data = co_await postData(path, std::move(body));
  co_return HttpApiRecords::dataAs<T>(std::move(data));
}
