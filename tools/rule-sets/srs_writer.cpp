/*
 * Encodes a RuleSet into the bytes of an .srs file and puts such bytes on disk. encodeFile writes
 * a plain header and then the zlib-compressed payload from encodePayload, which counts the rules
 * and hands each to appendRule. Logical rules call appendRule again for their inner rules. All the
 * append functions add to one string, so the order of the calls is the file's layout.
 */
#include "srs_writer.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include <zlib.h>

#include "domain_matcher.h"
#include "payload_encoding.h"

namespace rule_sets {

namespace {

// These numbers are stored in the file, so changing one changes what a reader sees.
enum ItemType : std::uint8_t {
  QueryType = 0,
  Network = 1,
  Domain = 2,
  DomainKeyword = 3,
  DomainRegex = 4,
  SourceIpCidr = 5,
  IpCidr = 6,
  SourcePort = 7,
  SourcePortRange = 8,
  Port = 9,
  PortRange = 10,
  ProcessName = 11,
  ProcessPath = 12,
  PackageName = 13,
  WifiSsid = 14,
  WifiBssid = 15,
  ProcessPathRegex = 17,
  NetworkType = 18,
  NetworkIsExpensive = 19,
  NetworkIsConstrained = 20,
  EndOfItems = 0xff,
};

void appendIpSet(std::string &out, ItemType type, const IpSet &set)
{
  if (set.empty()) return; // never an empty set: the core would read one length too many after it
  const std::vector<IpRange> ranges = set.ranges();
  out.push_back(static_cast<char>(type));
  out.push_back(1); // the set's format version
  appendU64(out, ranges.size());
  for (const IpRange &range : ranges) {
    appendBytes(out, std::string_view(reinterpret_cast<const char *>(range.from.bytes.data()), range.from.size()));
    appendBytes(out, std::string_view(reinterpret_cast<const char *>(range.to.bytes.data()), range.to.size()));
  }
}

void appendStringItem(std::string &out, ItemType type, const std::vector<std::string> &values)
{
  if (values.empty()) return;
  out.push_back(static_cast<char>(type));
  appendStrings(out, values);
}

void appendU16Item(std::string &out, ItemType type, const std::vector<std::uint16_t> &values)
{
  if (values.empty()) return;
  out.push_back(static_cast<char>(type));
  appendU16s(out, values);
}

void appendRule(std::string &out, const Rule &rule, int version);

// version matters here only for the domain keys. Each item is its type byte and then its value,
// and empty ones are left out.
void appendDefaultRule(std::string &out, const DefaultRule &rule, int version)
{
  if (rule.empty()) throw std::invalid_argument("a rule without conditions (the core refuses it: missing conditions)");
  out.push_back(0);
  // The compiler's order, which is not the numeric one (17 comes after 12, 14 to 16 last).
  appendU16Item(out, QueryType, rule.queryType);
  appendStringItem(out, Network, rule.network);
  // Exact names and suffixes share one item, so either list is enough to write it.
  if (!rule.domain.empty() || !rule.domainSuffix.empty()) {
    out.push_back(static_cast<char>(Domain));
    out += encodeDomainMatcher(domainKeys(rule.domain, rule.domainSuffix, version));
  }
  appendStringItem(out, DomainKeyword, rule.domainKeyword);
  appendStringItem(out, DomainRegex, rule.domainRegex);
  appendIpSet(out, SourceIpCidr, rule.sourceIpCidr);
  appendIpSet(out, IpCidr, rule.ipCidr);
  appendU16Item(out, SourcePort, rule.sourcePort);
  appendStringItem(out, SourcePortRange, rule.sourcePortRange);
  appendU16Item(out, Port, rule.port);
  appendStringItem(out, PortRange, rule.portRange);
  appendStringItem(out, ProcessName, rule.processName);
  appendStringItem(out, ProcessPath, rule.processPath);
  appendStringItem(out, ProcessPathRegex, rule.processPathRegex);
  appendStringItem(out, PackageName, rule.packageName);
  if (!rule.networkType.empty()) {
    out.push_back(static_cast<char>(NetworkType));
    appendU8s(out, rule.networkType);
  }
  // A flag has no value: its type byte alone means true.
  if (rule.networkIsExpensive) out.push_back(static_cast<char>(NetworkIsExpensive));
  if (rule.networkIsConstrained) out.push_back(static_cast<char>(NetworkIsConstrained));
  appendStringItem(out, WifiSsid, rule.wifiSsid);
  appendStringItem(out, WifiBssid, rule.wifiBssid);
  // Items aren't counted, so this marker ends them; the invert byte comes after it.
  out.push_back(static_cast<char>(EndOfItems));
  out.push_back(rule.invert ? 1 : 0);
}

void appendLogicalRule(std::string &out, const LogicalRule &rule, int version)
{
  if (rule.rules.empty()) throw std::invalid_argument("a logical rule without rules");
  // The first byte tells the kinds of rule apart: 1 here, 0 for a default rule.
  out.push_back(1);
  out.push_back(static_cast<char>(rule.mode));
  appendUvarint(out, rule.rules.size());
  for (const Rule &inner : rule.rules)
    appendRule(out, inner, version);
  out.push_back(rule.invert ? 1 : 0);
}

void appendRule(std::string &out, const Rule &rule, int version)
{
  if (const auto *defaultRule = std::get_if<DefaultRule>(&rule.value)) {
    appendDefaultRule(out, *defaultRule, version);
  } else {
    appendLogicalRule(out, std::get<LogicalRule>(rule.value), version);
  }
}

} // namespace

std::string encodePayload(const RuleSet &ruleSet)
{
  if (ruleSet.version < 1 || ruleSet.version > 3)
    throw std::invalid_argument("unknown rule-set version: " + std::to_string(ruleSet.version));
  std::string out;
  appendUvarint(out, ruleSet.rules.size());
  for (const Rule &rule : ruleSet.rules)
    appendRule(out, rule, ruleSet.version);
  return out;
}

std::string encodeFile(const RuleSet &ruleSet)
{
  const std::string payload = encodePayload(ruleSet);
  std::string out = "SRS";
  out.push_back(static_cast<char>(ruleSet.version));
  // The worst-case size, so the buffer is large enough; compress2 then sets size to the real
  // length and the resize drops the rest.
  uLongf size = compressBound(static_cast<uLong>(payload.size()));
  std::string stream(size, '\0');
  const int result = compress2(reinterpret_cast<Bytef *>(stream.data()), &size, reinterpret_cast<const Bytef *>(payload.data()),
                               static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION);
  if (result != Z_OK) throw std::runtime_error("zlib could not compress the payload (" + std::to_string(result) + ")");
  stream.resize(size);
  return out + stream;
}

void writeFileWhole(const std::string &path, std::string_view bytes)
{
  namespace fs = std::filesystem;
  const fs::path target(path);
  // The temporary file lies beside the target, because a rename can't cross file systems.
  fs::path temporary = target;
  temporary += ".tmp" + std::to_string(std::random_device{}() % 1000000);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, as buffered bytes may fail only when they are flushed.
    out.close();
    if (!out) {
      std::error_code ignored;
      // The error_code form doesn't throw, so a failed removal can't hide the write error.
      fs::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  // Runs only after a complete write, so the target never holds half a file from the write above.
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot rename " + temporary.string() + " to " + path + ": " + error.message());
  }
}

} // namespace rule_sets
