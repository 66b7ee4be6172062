/*
 * Appends numbers, strings and lists to a growing byte buffer; the variable-length kinds put a
 * varint count first, so a reader knows where they end.
 */
#include "payload_encoding.h"

namespace rule_sets {

void appendUvarint(std::string &out, std::uint64_t value)
{
  // Seven bits go out at a time, lowest first, with the top bit meaning more follow: 300 becomes
  // ac 02.
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void appendU64(std::string &out, std::uint64_t value)
{
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift));
}

void appendBytes(std::string &out, std::string_view bytes)
{
  appendUvarint(out, bytes.size());
  out.append(bytes);
}

void appendStrings(std::string &out, const std::vector<std::string> &strings)
{
  // The list {"a", "bc"} becomes 02 01 61 02 62 63.
  appendUvarint(out, strings.size());
  for (const std::string &s : strings)
    appendBytes(out, s);
}

void appendU16s(std::string &out, const std::vector<std::uint16_t> &values)
{
  appendUvarint(out, values.size());
  for (std::uint16_t value : values) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
  }
}

void appendU8s(std::string &out, const std::vector<std::uint8_t> &values)
{
  appendUvarint(out, values.size());
  out.append(values.begin(), values.end());
}

} // namespace rule_sets
