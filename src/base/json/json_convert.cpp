/*
 * Turns JSON values into text and reads numbers back out of text, the two halves of the lenient
 * conversion in json_convert.h. There _asT first takes the textForm of a value, then hands that
 * text to parseInt or parseDouble for numeric targets. Both parsers must consume the whole trimmed
 * text and report failure as an empty optional.
 */
#include "json/json_convert.h"

#include <QtGlobal>

namespace JsonConvert {

std::string kindName(const Json &value)
{
  return value.type_name();
}

std::string textForm(const Json &value)
{
  switch (value.type()) {
  case Json::value_t::string:
    // Taken raw because dump() would add quotes, and a number sent as text would no longer parse.
    return value.get_ref<const std::string &>();
  case Json::value_t::boolean:
    return value.get<bool>() ? "true" : "false";
  case Json::value_t::number_integer:
    return std::to_string(value.get<qint64>());
  case Json::value_t::number_unsigned:
    return std::to_string(value.get<quint64>());
  case Json::value_t::null:
    return "null";
  default:
    // Floats: nlohmann writes the shortest round-trip form and appends ".0" to whole numbers.
    return value.dump();
  }
}

namespace {

std::string_view trimmed(std::string_view s)
{
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

} // namespace

std::optional<qint64> parseInt(std::string_view s)
{
  s = trimmed(s);
  // from_chars accepts a leading minus but no plus, so "+5" must lose its sign first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  qint64 v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Overflow and leftover characters both fail: "12.5" stops at the dot, and _asT then falls back
  // to parseDouble and truncates to 12.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parseDouble(std::string_view s)
{
  s = trimmed(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The sign is already consumed; without this test from_chars would take the second minus of
  // "--5" and yield 5.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  if (s == "Infinity") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  // from_chars would also take "inf", "nan" and hexadecimal forms: only plain decimals here.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars leaves v untouched when out of range, so the result is built here: "1e999" gives
  // infinity, "-1e-999" gives negative zero.
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) {
    // Too large reads as infinity, too small as zero.
    const bool tiny = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
    const double m = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -m : m;
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -v : v;
}

void logAsTFailure(const std::string &type, const std::string &error)
{
  qCDebug(lcJson).noquote() << QString::fromStdString("asT<" + type + "> " + error + " ");
}

} // namespace JsonConvert
