#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rule_sets {

// The payload's primitive encodings: unsigned LEB128 varints, big-endian fixed-size numbers,
// and length-prefixed byte strings and lists.
void appendUvarint(std::string &out, std::uint64_t value);
void appendU64(std::string &out, std::uint64_t value);
void appendBytes(std::string &out, std::string_view bytes);
void appendStrings(std::string &out, const std::vector<std::string> &strings);
void appendU16s(std::string &out, const std::vector<std::uint16_t> &values);
void appendU8s(std::string &out, const std::vector<std::uint8_t> &values);

} // namespace rule_sets
