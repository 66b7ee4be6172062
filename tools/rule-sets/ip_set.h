#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rule_sets {

// An IPv4 or IPv6 address. An IPv4 address uses the first 4 bytes; an IPv4-mapped IPv6
// address (::ffff:a.b.c.d) stays IPv6, as the core keeps it.
struct IpAddress
{
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};

  int size() const { return v6 ? 16 : 4; }
  auto operator<=>(const IpAddress &) const = default; // IPv4 before IPv6, then by address
};

// Parses an address as Go's netip.ParseAddr does (no zone, no leading zeros in IPv4 octets).
std::optional<IpAddress> parseAddress(std::string_view text);

struct IpRange
{
  IpAddress from; // both ends inclusive, of one family
  IpAddress to;
};

// A set of addresses as the core stores it: ranges sorted IPv4 first, then by start address,
// with overlapping and adjacent ranges merged (so not necessarily CIDR blocks).
class IpSet
{
public:
  // A prefix ("10.0.0.0/8", host bits are cleared) or a single address ("1.1.1.1"). Throws
  // std::invalid_argument with the text sing-box's compiler gives for a bad entry.
  void addCidr(std::string_view entry);
  void addPrefix(const IpAddress &address, int bits);
  // Throws std::invalid_argument when the ends are of different families or out of order.
  void addRange(const IpAddress &from, const IpAddress &to);

  bool empty() const { return _ranges.empty(); }
  std::vector<IpRange> ranges() const;

private:
  std::vector<IpRange> _ranges;
};

} // namespace rule_sets
