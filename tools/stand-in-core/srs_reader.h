#pragma once

#include <array>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A reader of the core's compiled rule sets (.srs) that fails where the core fails, with the
// core's own words, and accepts what it accepts: a corrupt or missing Adler-32 trailer when
// the rule count is right, anything after the zlib stream or after the last rule, any zlib
// level, a version byte that does not match the payload, any non-zero byte as true. Like the
// core it inflates only as far as it parses, so that a fault past the last rule goes unseen.
//
//   srs::Loaded set = srs::read(bytes);
//   if (!set.ok) report(set.error); // "zlib: invalid header", "read rule[1]: Labels: unexpected EOF", ...
//   srs::matchesDomain(set, "www.example.cn");
//   srs::matchesAddress(set, "114.114.114.114");
//
// The texts of the failures that were seen from the real core are its own. Where a failure was
// not seen (a cut inside a list of strings, a fault inside a logical rule's rules), the text
// follows the same pattern and may differ from the core's. A corrupt deflate stream gives
// "flate: corrupt input before offset N" with N as zlib counts it. Regular expressions are
// checked and run with std::regex (ECMAScript), not the core's RE2: an unclosed "(" gives the
// core's text, any other refusal "error parsing regexp", and RE2's own syntax ((?i), \pL, named
// groups) is refused. AdGuard rules (item 16) are not read. Plain C++: no Qt.
namespace srs {

// A range of addresses, both ends inclusive. A range whose ends are not both 4 or both 16 bytes
// loads without error, as in the core, and is left out: it matches nothing.
struct IpRange
{
  std::array<std::uint8_t, 16> from{};
  std::array<std::uint8_t, 16> to{};
  int size = 4; // 4 or 16 bytes
};

struct Rule
{
  bool logical = false;
  bool invert = false;

  // A logical rule: its mode and rules.
  bool orMode = false;
  std::vector<Rule> rules;

  // A default rule: the item types it holds (a repeated item counts once and replaces the first),
  // and the items a name or an address is matched against.
  std::vector<std::uint8_t> itemTypes;
  // The domain matcher's trie of reversed keys: each node's children (label, node), and whether
  // a key ends at the node. Empty without item 2.
  std::vector<std::vector<std::pair<std::uint8_t, std::uint32_t>>> domainChildren;
  std::vector<bool> domainLeaves;
  std::vector<std::string> domainKeywords;
  std::vector<std::string> domainRegexes;
  std::vector<std::regex> compiledRegexes;
  std::vector<IpRange> ipCidr;       // item 6, in file order
  std::vector<IpRange> sourceIpCidr; // item 5

  bool has(std::uint8_t itemType) const;
};

struct Loaded
{
  bool ok = false;
  std::string error; // the core's text when !ok
  int version = 0;   // the header's byte
  std::vector<Rule> rules;
};

// Reads a whole .srs file.
Loaded read(std::string_view fileBytes);

// Whether the rule set matches a query that is a domain name alone (lowercased first, as the
// core does, ASCII only here) or an address alone (IPv4 or IPv6 text; throws
// std::invalid_argument when it is neither). A rule matches as the core's rule does: its domain,
// keyword, regex and ip_cidr items are alternatives; an item about anything else (ports,
// networks, processes, source addresses ...) cannot match a query that carries none of it;
// logical rules combine with and/or; invert turns the result round. A set that failed to load
// matches nothing.
bool matchesDomain(const Loaded &ruleSet, std::string_view name);
bool matchesAddress(const Loaded &ruleSet, std::string_view address);

} // namespace srs
