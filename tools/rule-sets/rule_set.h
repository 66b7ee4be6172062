#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ip_set.h"

namespace rule_sets {

// One rule of a rule set as sing-box's source format holds it. Every list is kept as given;
// the writer sorts and merges only where the binary format wants it (IP sets, domain keys).
struct DefaultRule
{
  std::vector<std::uint16_t> queryType;
  std::vector<std::string> network;
  std::vector<std::string> domain;
  std::vector<std::string> domainSuffix;
  std::vector<std::string> domainKeyword;
  std::vector<std::string> domainRegex;
  IpSet sourceIpCidr;
  IpSet ipCidr;
  std::vector<std::uint16_t> sourcePort;
  std::vector<std::string> sourcePortRange;
  std::vector<std::uint16_t> port;
  std::vector<std::string> portRange;
  std::vector<std::string> processName;
  std::vector<std::string> processPath;
  std::vector<std::string> processPathRegex;
  std::vector<std::string> packageName;
  std::vector<std::uint8_t> networkType;
  bool networkIsExpensive = false;
  bool networkIsConstrained = false;
  std::vector<std::string> wifiSsid;
  std::vector<std::string> wifiBssid;
  bool invert = false;

  // No condition at all: the core refuses such a rule ("missing conditions").
  bool empty() const;
};

struct Rule;

struct LogicalRule
{
  enum class Mode : std::uint8_t { And = 0, Or = 1 };
  Mode mode = Mode::And;
  std::vector<Rule> rules;
  bool invert = false;
};

struct Rule
{
  std::variant<DefaultRule, LogicalRule> value;
};

struct RuleSet
{
  // 1, 2 or 3: written into the header, and it chooses how a suffix without a leading dot is stored.
  std::uint8_t version = 3;
  std::vector<Rule> rules;
};

} // namespace rule_sets
