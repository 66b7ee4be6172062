/*
 * Masks credentials in headers and JSON bodies before the transport logs them; a body is parsed
 * into a copy, redacted in place and dumped again, so the bytes sent stay untouched.
 */
#include "data/http_log.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcHttp, "velka.http", QtInfoMsg)

namespace {
constexpr std::array<std::string_view, 5> kSecretKeys = {"token", "password", "oldPassword", "realPassword", "logContent"};
const char *kMark = "<redacted>";
} // namespace

QByteArray HttpLog::headerForLog(const QByteArray &name, const QByteArray &value)
{
  if (name.compare("authorization", Qt::CaseInsensitive) == 0 || name.compare("device", Qt::CaseInsensitive) == 0) return kMark;
  return value;
}

void HttpLog::redact(Json &json)
{
  if (json.is_object()) {
    for (auto &[key, value] : json.items()) {
      bool secret = false;
      for (auto k : kSecretKeys) secret = secret || key == k;
      // A match replaces the whole value, even an object or array; null stays, so the log still
      // shows that none was set. {"data":{"token":"a"}} becomes {"data":{"token":"<redacted>"}}.
      if (secret && !value.is_null()) value = kMark;
      else redact(value);
    }
  } else if (json.is_array()) {
    for (auto &value : json) redact(value);
  }
}

QByteArray HttpLog::bodyForLog(const QByteArray &body)
{
  if (body.isEmpty()) return {};
  // The final false turns parse exceptions off: malformed text yields a discarded value, so
  // logging cannot fail the request here.
  Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (json.is_discarded()) return QByteArray("<") + QByteArray::number(body.size()) + " bytes>";
  redact(json);
  return QByteArray::fromStdString(json.dump());
}
