/*
 * Turns rule-set input, either JSON source or plain text lists, into a RuleSet and refuses bad
 * input with SourceError. JSON goes from parseSource to parseRule, which picks the default or the
 * logical parser by the rule's type; the logical one calls parseRule again for its inner rules.
 * The list readers share forEachLine for splitting and comments, gather their lines in one
 * DefaultRule and wrap it with oneRule. In the JSON half a path such as "rules[0].domain[2]" grows
 * on the way down, so that an error can name its place.
 */
#include "rule_source.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace rule_sets {

namespace {

using nlohmann::json;

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up pass through, so multi-byte
// UTF-8 characters stay intact.
std::string lowercased(std::string text)
{
  for (char &c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Used where case must not matter: DNS type names and country codes.
std::string uppercased(std::string text)
{
  for (char &c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The core reverses names by code point: a name must be valid UTF-8 (the JSON parser checks its
// strings; the text lists are checked here). Overlong forms and surrogates are refused too.
bool isValidUtf8(std::string_view text)
{
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
      codePoint = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      codePoint = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      // A continuation byte without a lead, or a lead of 0xf8 and up.
      return false;
    }
    // Must come before the loop below, which would otherwise read past the end when the text stops
    // in the middle of a character.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: c3 a9 gives (3 << 6) | 0x29 = 0xe9.
      codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // The smallest code point that needs each length, indexed by length. The bytes c0 80 decode to
    // 0 with length 2, which is below 0x80, so they are refused as overlong.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// A source field holds a list or one bare value ("domain": "a.io").
std::vector<const json *> listable(const json &value)
{
  // The pointers lead into value, so they hold only while value lives unchanged. Null or an object
  // also counts as one bare item; the callers' type checks are what refuse it.
  std::vector<const json *> items;
  if (value.is_array()) {
    for (const json &item : value)
      items.push_back(&item);
  } else {
    items.push_back(&value);
  }
  return items;
}

std::string at(const std::string &path, std::size_t index)
{
  return path + "[" + std::to_string(index) + "]";
}

// An empty list is accepted and gives an empty vector, which DefaultRule::empty() counts as no
// condition. An error in a bare value is reported at index 0.
std::vector<std::string> strings(const json &value, const std::string &path)
{
  std::vector<std::string> out;
  const std::vector<const json *> items = listable(value);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]->is_string()) throw SourceError(at(path, i) + ": expected a string");
    out.push_back(items[i]->get<std::string>());
  }
  return out;
}

std::vector<std::uint16_t> numbers16(const json &value, const std::string &path)
{
  std::vector<std::uint16_t> out;
  const std::vector<const json *> items = listable(value);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The type test comes first, so -1, 80.5 and "80" are refused before get runs. The value is
    // read as 64 bits because 65536 cut to 16 bits would pass as 0.
    if (!items[i]->is_number_unsigned() || items[i]->get<std::uint64_t>() > 0xffff) {
      throw SourceError(at(path, i) + ": expected a number from 0 to 65535");
    }
    out.push_back(static_cast<std::uint16_t>(items[i]->get<std::uint64_t>()));
  }
  return out;
}

// DNS record types by name, as the source format allows them beside numbers.
std::vector<std::uint16_t> queryTypes(const json &value, const std::string &path)
{
  static const std::map<std::string, std::uint16_t> byName = {{"A", 1},      {"NS", 2},    {"CNAME", 5},  {"SOA", 6},   {"PTR", 12},
                                                              {"HINFO", 13}, {"MX", 15},   {"TXT", 16},   {"AAAA", 28}, {"SRV", 33},
                                                              {"NAPTR", 35}, {"DS", 43},   {"RRSIG", 46}, {"NSEC", 47}, {"DNSKEY", 48},
                                                              {"TLSA", 52},  {"SVCB", 64}, {"HTTPS", 65}, {"ANY", 255}, {"CAA", 257}};
  std::vector<std::uint16_t> out;
  const std::vector<const json *> items = listable(value);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->is_string()) {
      // The table holds upper-case names, so "aaaa" is found as AAAA and gives 28.
      const auto found = byName.find(uppercased(items[i]->get<std::string>()));
      if (found == byName.end()) throw SourceError(at(path, i) + ": unknown DNS record type \"" + items[i]->get<std::string>() + "\"");
      out.push_back(found->second);
    } else {
      // A bare number comes back from numbers16 as a list of one, hence front(); the range check
      // is shared that way.
      out.push_back(numbers16(*items[i], at(path, i)).front());
    }
  }
  return out;
}

// Decides only whether names() lets an empty entry through: Domain does, the other two don't.
enum class NameKind { Domain, Suffix, Keyword };

std::vector<std::string> names(const json &value, const std::string &path, NameKind kind)
{
  std::vector<std::string> out = strings(value, path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The core's compiler crashes on an empty suffix; an empty keyword would match every name.
    if (out[i].empty() && kind != NameKind::Domain) throw SourceError(at(path, i) + ": empty entry");
    out[i] = lowercased(std::move(out[i]));
  }
  return out;
}

// Takes only a JSON boolean, with no list form: 1 and "true" are refused.
bool flag(const json &value, const std::string &path)
{
  if (!value.is_boolean()) throw SourceError(path + ": expected true or false");
  return value.get<bool>();
}

// Adds the entries to set and puts the place in front of addCidr's message. name is the word used
// inside the message and differs from the JSON key, as in "rules[0].ip_cidr: ipcidr: parse [1]:
// ...".
void addCidrs(IpSet &set, const json &value, const std::string &path, const char *name)
{
  const std::vector<std::string> entries = strings(value, path);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    try {
      set.addCidr(entries[i]);
    } catch (const std::invalid_argument &e) {
      throw SourceError(path + ": " + name + ": parse [" + std::to_string(i) + "]: " + e.what());
    }
  }
}

// Declared early because parseLogicalRule and parseRule call each other.
Rule parseRule(const json &value, const std::string &path, int version);

// Looks up each key in a table of functions that check the value and store it in the rule. A new
// field needs an entry here, a member in DefaultRule, a term in DefaultRule::empty() and an item
// in the writer; without the term in empty(), a rule with only that field would count as having no
// condition.
DefaultRule parseDefaultRule(const json &value, const std::string &path, int version)
{
  using Field = std::function<void(DefaultRule &, const json &, const std::string &)>;
  // Built once, on the first call. "type" has an entry that does nothing, because parseRule has
  // already acted on it and the key would otherwise be reported as unknown.
  static const std::map<std::string, Field> fields = {
      {"type", [](DefaultRule &, const json &, const std::string &) {}},
      {"query_type", [](DefaultRule &r, const json &v, const std::string &p) { r.queryType = queryTypes(v, p); }},
      {"network", [](DefaultRule &r, const json &v, const std::string &p) { r.network = strings(v, p); }},
      {"domain", [](DefaultRule &r, const json &v, const std::string &p) { r.domain = names(v, p, NameKind::Domain); }},
      {"domain_suffix", [](DefaultRule &r, const json &v, const std::string &p) { r.domainSuffix = names(v, p, NameKind::Suffix); }},
      {"domain_keyword", [](DefaultRule &r, const json &v, const std::string &p) { r.domainKeyword = names(v, p, NameKind::Keyword); }},
      {"domain_regex", [](DefaultRule &r, const json &v, const std::string &p) { r.domainRegex = strings(v, p); }},
      {"source_ip_cidr", [](DefaultRule &r, const json &v, const std::string &p) { addCidrs(r.sourceIpCidr, v, p, "source_ipcidr"); }},
      {"ip_cidr", [](DefaultRule &r, const json &v, const std::string &p) { addCidrs(r.ipCidr, v, p, "ipcidr"); }},
      {"source_port", [](DefaultRule &r, const json &v, const std::string &p) { r.sourcePort = numbers16(v, p); }},
      {"source_port_range", [](DefaultRule &r, const json &v, const std::string &p) { r.sourcePortRange = strings(v, p); }},
      {"port", [](DefaultRule &r, const json &v, const std::string &p) { r.port = numbers16(v, p); }},
      {"port_range", [](DefaultRule &r, const json &v, const std::string &p) { r.portRange = strings(v, p); }},
      {"process_name", [](DefaultRule &r, const json &v, const std::string &p) { r.processName = strings(v, p); }},
      {"process_path", [](DefaultRule &r, const json &v, const std::string &p) { r.processPath = strings(v, p); }},
      {"process_path_regex", [](DefaultRule &r, const json &v, const std::string &p) { r.processPathRegex = strings(v, p); }},
      {"package_name", [](DefaultRule &r, const json &v, const std::string &p) { r.packageName = strings(v, p); }},
      {"network_is_expensive", [](DefaultRule &r, const json &v, const std::string &p) { r.networkIsExpensive = flag(v, p); }},
      {"network_is_constrained", [](DefaultRule &r, const json &v, const std::string &p) { r.networkIsConstrained = flag(v, p); }},
      {"wifi_ssid", [](DefaultRule &r, const json &v, const std::string &p) { r.wifiSsid = strings(v, p); }},
      {"wifi_bssid", [](DefaultRule &r, const json &v, const std::string &p) { r.wifiBssid = strings(v, p); }},
      {"invert", [](DefaultRule &r, const json &v, const std::string &p) { r.invert = flag(v, p); }},
  };
  DefaultRule rule;
  for (const auto &[key, item] : value.items()) {
    const std::string itemPath = path + "." + key;
    // Kept out of the table because it is refused in every version; the version only chooses the
    // message.
    if (key == "network_type") {
      if (version < 3) throw SourceError(path + ": network_type rule item is only supported in version 3 or later");
      throw SourceError(itemPath + ": not supported by this compiler");
    }
    const auto field = fields.find(key);
    if (field == fields.end()) throw SourceError(path + ": unknown field \"" + key + "\"");
    field->second(rule, item, itemPath);
  }
  return rule;
}

// The keys are visited in the JSON object's own sorted order, not as written, so the checks for a
// missing mode or missing rules have to wait until the loop is over.
LogicalRule parseLogicalRule(const json &value, const std::string &path, int version)
{
  LogicalRule rule;
  // rule.mode starts as And, so it can't show by itself whether a mode was given.
  bool haveMode = false;
  for (const auto &[key, item] : value.items()) {
    const std::string itemPath = path + "." + key;
    if (key == "type") continue;
    if (key == "mode") {
      // Comparing a JSON value that isn't a string with text gives false, so a mode of 1 ends in
      // the error branch, where dump() prints it.
      if (item == "and") {
        rule.mode = LogicalRule::Mode::And;
      } else if (item == "or") {
        rule.mode = LogicalRule::Mode::Or;
      } else {
        throw SourceError(itemPath + ": unknown logical mode: " + (item.is_string() ? item.get<std::string>() : item.dump()));
      }
      haveMode = true;
    } else if (key == "rules") {
      if (!item.is_array()) throw SourceError(itemPath + ": expected a list of rules");
      // Nesting extends the path, for example to "rules[1].rules[0]", and the version goes down
      // unchanged.
      for (std::size_t i = 0; i < item.size(); ++i)
        rule.rules.push_back(parseRule(item[i], at(itemPath, i), version));
    } else if (key == "invert") {
      rule.invert = flag(item, itemPath);
    } else {
      throw SourceError(path + ": unknown field \"" + key + "\"");
    }
  }
  if (!haveMode) throw SourceError(path + ": missing logical mode");
  if (rule.rules.empty()) throw SourceError(path + ": a logical rule without rules");
  for (std::size_t i = 0; i < rule.rules.size(); ++i) {
    // get_if gives null for an inner logical rule; that one has already been through these checks
    // in its own call.
    const auto *inner = std::get_if<DefaultRule>(&rule.rules[i].value);
    // Whether the compiler drops it here as it does at the top level is not known; the core refuses it.
    if (inner && inner->empty()) throw SourceError(at(path + ".rules", i) + ": a rule without conditions");
  }
  return rule;
}

Rule parseRule(const json &value, const std::string &path, int version)
{
  if (!value.is_object()) throw SourceError(path + ": expected a rule (an object)");
  const auto type = value.find("type");
  // A missing type, "" and "default" mean the same. The find result is compared with end() first,
  // since it can't be dereferenced when the key is absent.
  if (type == value.end() || *type == "" || *type == "default") return Rule{parseDefaultRule(value, path, version)};
  if (*type == "logical") return Rule{parseLogicalRule(value, path, version)};
  throw SourceError(path + ".type: unknown rule type: " + (type->is_string() ? type->get<std::string>() : type->dump()));
}

// Gives the prefix for errors in text lists, such as "list.txt:12: ".
std::string location(const std::string &path, std::size_t line)
{
  return path + ":" + std::to_string(line) + ": ";
}

// Calls take(line, number) for each line with its comment and surrounding blanks removed, and
// something left. A comment starts with "#" at the start of the line or after a blank.
void forEachLine(const std::string &path, const std::function<void(std::string_view, std::size_t)> &take)
{
  // The views handed to take point into this string, so take must copy whatever it keeps beyond
  // the call.
  const std::string text = readWholeFile(path);
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Steps over the newline. After a last line without one, start becomes text.size() + 1, which
    // ends the loop as well.
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++number;
    // Looks at each "#" in turn until one starts a comment: "a.io # note" is cut, while
    // "regexp:a#b" stays whole.
    for (std::size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
        line = line.substr(0, hash);
        break;
      }
    }
    // Trimming follows the cut, so blanks before a comment go too. "\r" is in the set for files
    // with CRLF line ends.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    take(line, number);
  }
}

// The rule set keeps the default version, 3, as the text lists have no version of their own.
RuleSet oneRule(DefaultRule rule)
{
  RuleSet ruleSet;
  ruleSet.rules.push_back(Rule{std::move(rule)});
  return ruleSet;
}

// Reads one end of a range: text with a colon goes to parseAddress, anything else must be an IPv4
// address as one decimal number. 16777216 is 0x01000000 and so gives 1.0.0.0.
std::optional<IpAddress> parseGeoipAddress(std::string_view text)
{
  if (text.find(':') != std::string_view::npos) return parseAddress(text);
  // The largest IPv4 value, 4294967295, has ten digits. With this limit and digits only, stoull
  // can't throw; ten-digit values above the maximum are caught after it.
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::uint64_t value = std::stoull(std::string(text));
  if (value > 0xffffffffu) return std::nullopt;
  IpAddress address;
  // Stores the highest byte first, with shifts of 24, 16, 8 and 0.
  for (int i = 0; i < 4; ++i)
    address.bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  return address;
}

} // namespace

std::string readWholeFile(const std::string &path)
{
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Tests in, not bytes: inserting an empty file's buffer sets the failure bit on bytes only, so
  // an empty file reads as "", while a failed open shows on in.
  if (!in) throw SourceError(path + ": cannot be read");
  return bytes.str();
}

RuleSet parseSource(const std::string &text)
{
  json source;
  try {
    source = json::parse(text);
  } catch (const json::parse_error &e) {
    throw SourceError(std::string("not valid JSON: ") + e.what());
  }
  if (!source.is_object()) throw SourceError("expected a rule set (an object)");
  RuleSet ruleSet;
  const auto version = source.find("version");
  // A missing version and 0 get the same message. The tests that follow depend on their order: the
  // type is known before get runs, and the range is known before the value is cut to 8 bits, where
  // 259 would turn into 3.
  if (version == source.end() || *version == 0) throw SourceError("missing rule-set version");
  if (!version->is_number_unsigned()) throw SourceError("version: expected a number");
  if (version->get<std::uint64_t>() > 3) throw SourceError("unknown rule-set version: " + version->dump());
  ruleSet.version = version->get<std::uint8_t>();
  // Unknown top-level keys are refused, so a misspelled "rules" doesn't quietly give an empty rule
  // set.
  for (const auto &[key, value] : source.items()) {
    if (key != "version" && key != "rules") throw SourceError("unknown field \"" + key + "\"");
  }
  const auto rules = source.find("rules");
  // Without "rules" the result is a rule set with no rules, which is not an error.
  if (rules == source.end()) return ruleSet;
  if (!rules->is_array()) throw SourceError("rules: expected a list of rules");
  for (std::size_t i = 0; i < rules->size(); ++i) {
    Rule rule = parseRule((*rules)[i], at("rules", i), ruleSet.version);
    // The compiler leaves out a rule without conditions ({} compiles to no rule at all).
    const auto *defaultRule = std::get_if<DefaultRule>(&rule.value);
    // A rule with only invert set counts as empty too. Logical rules are never skipped here;
    // parseLogicalRule throws when one has nothing in it.
    if (defaultRule && defaultRule->empty()) continue;
    ruleSet.rules.push_back(std::move(rule));
  }
  return ruleSet;
}

RuleSet readIpLists(const std::vector<std::string> &paths)
{
  // One rule gathers all the files, so ranges that overlap or touch across files are merged in its
  // IpSet.
  DefaultRule rule;
  for (const std::string &path : paths) {
    forEachLine(path, [&](std::string_view line, std::size_t number) {
      try {
        rule.ipCidr.addCidr(line);
      } catch (const std::invalid_argument &e) {
        throw SourceError(location(path, number) + e.what());
      }
    });
  }
  // Files with nothing but comments are refused, since the writer would throw on a rule without
  // conditions.
  if (rule.ipCidr.empty()) throw SourceError("no address in the lists given");
  return oneRule(std::move(rule));
}

RuleSet readTorGeoip(const std::vector<std::string> &paths, const std::vector<std::string> &countries)
{
  // The codes are put in upper case once here, and each line's code is treated the same way before
  // the comparison.
  std::vector<std::string> wanted;
  for (const std::string &country : countries)
    wanted.push_back(uppercased(country));
  DefaultRule rule;
  for (const std::string &path : paths) {
    forEachLine(path, [&](std::string_view line, std::size_t number) {
      const std::size_t comma1 = line.find(',');
      // A missing first comma is carried over as npos, so one test covers too few commas; the
      // second search refuses a third comma.
      const std::size_t comma2 = comma1 == std::string_view::npos ? comma1 : line.find(',', comma1 + 1);
      if (comma2 == std::string_view::npos || line.find(',', comma2 + 1) != std::string_view::npos) {
        throw SourceError(location(path, number) + "expected FROM,TO,COUNTRY");
      }
      const std::optional<IpAddress> from = parseGeoipAddress(line.substr(0, comma1));
      // In "16777216,16777471,AU" the commas are at 8 and 17, so the second field starts at 9 and
      // is 17 - 8 - 1 = 8 characters long.
      const std::optional<IpAddress> to = parseGeoipAddress(line.substr(comma1 + 1, comma2 - comma1 - 1));
      if (!from || !to) throw SourceError(location(path, number) + "not an address range: " + std::string(line));
      try {
        // Every line is checked, not only the country's: a damaged file should stop the build.
        IpSet check;
        check.addRange(*from, *to);
        const std::string country = uppercased(std::string(line.substr(comma2 + 1)));
        if (std::find(wanted.begin(), wanted.end(), country) != wanted.end()) rule.ipCidr.addRange(*from, *to);
      } catch (const std::invalid_argument &e) {
        throw SourceError(location(path, number) + e.what());
      }
    });
  }
  // The codes are pooled: the error comes when none of them matched a range.
  if (rule.ipCidr.empty()) throw SourceError("no range of the countries given in the files given");
  return oneRule(std::move(rule));
}

RuleSet readDomainList(const std::string &path)
{
  DefaultRule rule;
  forEachLine(path, [&](std::string_view line, std::size_t number) {
    // A line without a colon keeps this target, so a bare name is a suffix.
    std::vector<std::string> *target = &rule.domainSuffix;
    // Only the first colon splits, so "regexp:a:b" gives the expression "a:b".
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view kind = line.substr(0, colon);
      if (kind == "suffix") {
        target = &rule.domainSuffix;
      } else if (kind == "full") {
        target = &rule.domain;
      } else if (kind == "keyword") {
        target = &rule.domainKeyword;
      } else if (kind == "regexp") {
        target = &rule.domainRegex;
      } else {
        throw SourceError(location(path, number) + "unknown kind of entry \"" + std::string(kind) + ":\"");
      }
      line = line.substr(colon + 1);
    }
    // Checked after the kind is removed, so that "keyword:" with nothing behind it is refused as
    // well.
    if (line.empty()) throw SourceError(location(path, number) + "empty entry");
    if (!isValidUtf8(line)) throw SourceError(location(path, number) + "not UTF-8");
    // Expressions leave before the blank check and the lowercasing: they may contain blanks, and
    // lowercasing would change their meaning, turning \S into \s.
    if (target == &rule.domainRegex) {
      target->emplace_back(line);
      return;
    }
    if (line.find_first_of(" \t") != std::string_view::npos) throw SourceError(location(path, number) + "a name with a blank in it");
    target->push_back(lowercased(std::string(line)));
  });
  if (rule.empty()) throw SourceError(path + ": no entry");
  return oneRule(std::move(rule));
}

} // namespace rule_sets
