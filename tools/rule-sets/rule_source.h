#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "rule_set.h"

namespace rule_sets {

// Input the compiler refuses; what() says where and why, in the core compiler's own words
// where it has them ("missing rule-set version", "ipcidr: parse [1]: ...").
class SourceError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// sing-box's rule-set source: {"version": N, "rules": [...]}, default rules with the list items
// of the binary format (a list or a single value each) and logical rules (mode "and" or "or",
// invert). Domains, suffixes and keywords are lowercased (ASCII), since the core lowercases the
// name it matches and an entry with capitals would never match. A default rule without any
// condition is dropped at the top level, as the compiler drops it; everything else the core
// would refuse, the compiler's refusals, an empty domain_suffix entry (on which the compiler
// crashes) and network_type (whose values' encoding is not known here) throw SourceError.
RuleSet parseSource(const std::string &json);

// One ip_cidr rule from text files: a prefix ("10.0.0.0/8") or a single address a line, IPv4
// or IPv6; "#" starts a comment; blank lines are skipped. Throws SourceError naming file and line.
RuleSet readIpLists(const std::vector<std::string> &paths);

// One ip_cidr rule from tor-geoipdb's files: lines "FROM,TO,CC", IPv4 ends as decimal numbers
// (/usr/share/tor/geoip) or IPv6 ends written out (/usr/share/tor/geoip6), "#" comments. Takes
// the ranges of the given country codes (compared without case).
RuleSet readTorGeoip(const std::vector<std::string> &paths, const std::vector<std::string> &countries);

// One rule from a domain list: "suffix:NAME" (NAME and every name below it), "full:NAME" (NAME
// alone), "keyword:TEXT", "regexp:EXPR", or a bare NAME as a suffix; "#" at the start of a line
// or after a blank starts a comment; blank lines are skipped.
RuleSet readDomainList(const std::string &path);

// The file's bytes; throws SourceError when it cannot be read.
std::string readWholeFile(const std::string &path);

} // namespace rule_sets
