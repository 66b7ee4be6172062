/*
 * Turns textual IP addresses and prefixes into inclusive address ranges and reduces them to a
 * sorted list without overlaps. Text goes through parseAddress, then addPrefix or addRange appends
 * to the shared list without looking at what is there already. Sorting and merging happen in
 * ranges(), on a copy, so entries may come in any order, repeat or overlap, and more can be added
 * after a call. Input that is refused throws std::invalid_argument before anything is stored.
 */
#include "ip_set.h"

#include <algorithm>
#include <stdexcept>

namespace rule_sets {

namespace {

std::string quoted(std::string_view text)
{
  return '"' + std::string(text) + '"';
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Returns -1 for anything but a hex digit, which the caller must test before using the value.
int hexValue(char c)
{
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four decimal octets; a leading zero is refused, as netip refuses it (it would read as octal elsewhere).
bool parseIpv4(std::string_view text, std::uint8_t *out)
{
  int field = 0;
  std::size_t i = 0;
  while (field < 4) {
    const std::size_t start = i;
    int value = 0;
    while (i < text.size() && isDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      // Checked after each digit, so value never gets past 2559 and a long run of digits cannot
      // overflow it.
      if (value > 255) return false;
      ++i;
    }
    const std::size_t digits = i - start;
    // "0" passes, while "01" and the empty field in "1..2" do not.
    if (digits == 0 || (digits > 1 && text[start] == '0')) return false;
    out[field++] = static_cast<std::uint8_t>(value);
    if (field < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  return i == text.size();
}

// Writes groups from the left and notes where "::" stood, then moves what followed it to the end.
// On failure out may hold part of the address.
bool parseIpv6(std::string_view text, std::array<std::uint8_t, 16> &out)
{
  out.fill(0);
  int ellipsis = -1; // byte index where "::" stands
  int at = 0;
  std::size_t i = 0;
  if (text.substr(0, 2) == "::") {
    ellipsis = 0;
    i = 2;
    if (i == text.size()) return true;
  }
  while (at < 16) {
    // An IPv4 tail takes the last 4 bytes.
    const std::size_t end = text.find(':', i);
    const std::string_view field = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (field.find('.') != std::string_view::npos) {
      if (end != std::string_view::npos || at > 12) return false;
      if (!parseIpv4(field, out.data() + at)) return false;
      at += 4;
      i = text.size();
      break;
    }
    // Four digits at most keep value within 16 bits. The empty field also catches a single leading
    // ':' and ":::".
    if (field.empty() || field.size() > 4) return false;
    int value = 0;
    for (char c : field) {
      const int digit = hexValue(c);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
    at += 2;
    i += field.size();
    if (i == text.size()) break;
    ++i; // the ':'
    if (i < text.size() && text[i] == ':') {
      // With two gaps, the number of zeros in each would be ambiguous.
      if (ellipsis >= 0) return false;
      ellipsis = at;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false; // a trailing single ':'
    }
  }
  if (i != text.size()) return false;
  if (ellipsis < 0) return at == 16;
  if (at == 16) return false; // "::" must stand for at least one group of zeros
  const int tail = at - ellipsis;
  // For "1::2", at is 4 and ellipsis 2, so bytes 2 and 3 move to 14 and 15 and bytes 2 to 13
  // become zero. Copying from the back matters because source and target can overlap.
  std::copy_backward(out.begin() + ellipsis, out.begin() + at, out.end());
  std::fill(out.begin() + ellipsis, out.end() - tail, 0);
  return true;
}

bool isLast(const IpAddress &address)
{
  return std::all_of(address.bytes.begin(), address.bytes.begin() + address.size(), [](std::uint8_t b) { return b == 0xff; });
}

IpAddress next(IpAddress address)
{
  for (int i = address.size() - 1; i >= 0; --i) {
    if (++address.bytes[i] != 0) break;
  }
  return address;
}

} // namespace

std::optional<IpAddress> parseAddress(std::string_view text)
{
  IpAddress address;
  if (text.find(':') != std::string_view::npos) {
    address.v6 = true;
    if (!parseIpv6(text, address.bytes)) return std::nullopt;
  } else if (!parseIpv4(text, address.bytes.data())) {
    return std::nullopt;
  }
  return address;
}

void IpSet::addCidr(std::string_view entry)
{
  const std::size_t slash = entry.rfind('/');
  const std::string context = "netip.ParsePrefix(" + quoted(entry) + "): ";
  if (slash == std::string_view::npos) {
    // A bare address is a one-address range; anything else is reported as the prefix it is not.
    const std::optional<IpAddress> address = parseAddress(entry);
    if (!address) throw std::invalid_argument(context + "no '/'");
    addRange(*address, *address);
    return;
  }
  const std::string_view addressText = entry.substr(0, slash);
  const std::string_view bitsText = entry.substr(slash + 1);
  if (addressText.find('%') != std::string_view::npos) throw std::invalid_argument(context + "IPv6 zones cannot be present in a prefix");
  const std::optional<IpAddress> address = parseAddress(addressText);
  if (!address) throw std::invalid_argument(context + "ParseAddr(" + quoted(addressText) + "): unable to parse IP");
  const bool digitsOnly = !bitsText.empty() && std::all_of(bitsText.begin(), bitsText.end(), isDigit);
  // "/0" is accepted; "/", "/+8" and "/08" are not.
  if (!digitsOnly || (bitsText.size() > 1 && bitsText[0] == '0')) {
    throw std::invalid_argument(context + "bad bits after slash: " + quoted(bitsText));
  }
  // Four digits without a leading zero are beyond 128 already (and stoi would overflow on many).
  const int bits = bitsText.size() > 3 ? 1000 : std::stoi(std::string(bitsText));
  // The limit follows the family, so /33 is refused for IPv4 and accepted for IPv6.
  if (bits > address->size() * 8) throw std::invalid_argument(context + "prefix length out of range");
  addPrefix(*address, bits);
}

void IpSet::addPrefix(const IpAddress &address, int bits)
{
  IpRange range{address, address};
  for (int bit = bits; bit < address.size() * 8; ++bit) {
    // Bits count from the most significant one of byte 0: bit 9 is mask 0x40 in byte 1.
    const auto mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    range.from.bytes[bit / 8] &= static_cast<std::uint8_t>(~mask);
    range.to.bytes[bit / 8] |= mask;
  }
  _ranges.push_back(range);
}

// Both ends belong to the range, so equal ends are valid and mean one address.
void IpSet::addRange(const IpAddress &from, const IpAddress &to)
{
  if (from.v6 != to.v6) throw std::invalid_argument("a range cannot run from one address family to the other");
  if (to < from) throw std::invalid_argument("a range cannot end before it starts");
  _ranges.push_back({from, to});
}

std::vector<IpRange> IpSet::ranges() const
{
  std::vector<IpRange> sorted = _ranges;
  // On equal starts the longer range first, as the core's builder orders them (merging makes it moot).
  std::sort(sorted.begin(), sorted.end(), [](const IpRange &a, const IpRange &b) {
    if (a.from != b.from) return a.from < b.from;
    return b.to < a.to;
  });
  std::vector<IpRange> merged;
  // Starts only ascend after the sort, so comparing with the last merged range is enough.
  for (const IpRange &range : sorted) {
    if (!merged.empty()) {
      IpRange &last = merged.back();
      // Families never merge: the last IPv4 address has no next address.
      const bool touches = last.to.v6 == range.from.v6 && (range.from <= last.to || (!isLast(last.to) && range.from == next(last.to)));
      if (touches) {
        last.to = std::max(last.to, range.to);
        continue;
      }
    }
    merged.push_back(range);
  }
  return merged;
}

} // namespace rule_sets
