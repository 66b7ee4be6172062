#include "core/singbox_compat.h"

#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/type_error.h"
#include "platform/core_log.h"

// Every rule looks a value up and checks its kind first; a value of another kind makes that rule,
// or that element, do nothing. A key is "present" when it is held with a value other than null.

namespace {

// Tags and outbound names are compared by their text form: a text is itself, anything else its JSON text.
std::string textOf(const Json &value)
{
  return value.is_string() ? value.get_ref<const std::string &>() : value.dump();
}

const Json *present(const Json &map, const char *key)
{
  const auto it = map.find(key);
  return it != map.end() && !it->is_null() ? &*it : nullptr;
}

bool equals(const Json &map, const char *key, const char *text)
{
  const auto it = map.find(key);
  return it != map.end() && it->is_string() && it->get_ref<const std::string &>() == text;
}

bool isAction(const Json &rule, const char *action)
{
  return rule.is_object() && equals(rule, "action", action);
}

Json *listAt(Json &map, const char *key)
{
  const auto it = map.find(key);
  return it != map.end() && it->is_array() ? &*it : nullptr;
}

Json *mapAt(Json &map, const char *key)
{
  const auto it = map.find(key);
  return it != map.end() && it->is_object() ? &*it : nullptr;
}

// "route" as a map, created when it is missing or null; null when it is of another kind.
Json *routeOf(Json &config)
{
  const auto it = config.find("route");
  if (it == config.end() || it->is_null()) {
    Json &route = config["route"];
    route = Json::object();
    return &route;
  }
  return it->is_object() ? &*it : nullptr;
}

// "route"."rules" to edit in place: missing or null reads as an empty list; any other kind fails.
Json &rulesOf(Json &route)
{
  Json &rules = route["rules"];
  if (rules.is_null()) rules = Json::array();
  if (!rules.is_array()) throw TypeError("the configuration's route.rules is not a list");
  return rules;
}

bool anyAction(const Json &rules, const char *action)
{
  return std::any_of(rules.begin(), rules.end(), [action](const Json &rule) { return isAction(rule, action); });
}

Json sniffRule()
{
  return Json::object({{"action", "sniff"}});
}

// Selector and test groups: outbounds with a list of members.
bool isGroup(const Json &outbound)
{
  if (!outbound.is_object()) return false;
  const auto it = outbound.find("outbounds");
  return it != outbound.end() && it->is_array();
}

// The core refuses a DNS server that detours through a "direct" outbound without dial options:
// such a detour changes nothing, and a server without a detour dials directly anyway.
bool isEmptyDirect(const Json &outbounds, const std::string &tag)
{
  for (const Json &outbound : outbounds) {
    if (!outbound.is_object()) continue;
    const Json *own = present(outbound, "tag");
    if (!own || textOf(*own) != tag) continue;
    if (!equals(outbound, "type", "direct")) return false;
    return std::none_of(outbound.items().begin(), outbound.items().end(),
                        [](const auto &field) { return field.key() != "type" && field.key() != "tag" && !field.value().is_null(); });
  }
  return false;
}

// The rule fields that named the geo databases, which the core no longer has.
constexpr const char *kGeoFields[] = {"geosite", "geoip"};

// The geo fields a rule carries, its logical sub-rules included.
std::vector<std::string> geoFieldsOf(const Json &rule)
{
  std::vector<std::string> found;
  if (!rule.is_object()) return found;
  for (const char *field : kGeoFields) {
    if (rule.contains(field)) found.emplace_back(field);
  }
  if (const auto sub = rule.find("rules"); sub != rule.end() && sub->is_array()) {
    for (const Json &inner : *sub) {
      for (std::string &field : geoFieldsOf(inner)) {
        if (std::find(found.begin(), found.end(), field) == found.end()) found.push_back(std::move(field));
      }
    }
  }
  return found;
}

// A legacy server's "address" split into the typed form's fields.
struct LegacyAddress
{
  std::string type;   // "udp", "tls", ...; empty when the address is not understood
  std::string server; // host or IP literal (IPv6 without brackets)
  int port = 0;       // 0: the type's default
  std::string path;   // https and h3 only, when not the default "/dns-query"
  std::string iface;  // dhcp only, when not "auto"
  std::string rcode;  // rcode:// only: the rule action's rcode ("REFUSED", ...)
};

// "tls://dns.google:853", "https://1.1.1.1/dns-query", "8.8.8.8", "[2001:db8::1]:53", "local",
// "dhcp://auto", "fakeip", "rcode://refused".
LegacyAddress parseLegacyAddress(const std::string &address)
{
  LegacyAddress parsed;
  if (address == "local" || address == "fakeip") {
    parsed.type = address;
    return parsed;
  }
  std::string scheme = "udp";
  std::string rest = address;
  if (const auto at = address.find("://"); at != std::string::npos) {
    scheme = address.substr(0, at);
    rest = address.substr(at + 3);
  }
  if (scheme == "rcode") {
    static const std::map<std::string, std::string> codes = {{"success", "NOERROR"},         {"format_error", "FORMERR"},
                                                             {"server_failure", "SERVFAIL"}, {"name_error", "NXDOMAIN"},
                                                             {"not_implemented", "NOTIMP"},  {"refused", "REFUSED"}};
    if (const auto code = codes.find(rest); code != codes.end()) {
      parsed.type = "rcode";
      parsed.rcode = code->second;
    }
    return parsed;
  }
  if (scheme == "dhcp") {
    parsed.type = "dhcp";
    if (rest != "auto" && !rest.empty()) parsed.iface = rest;
    return parsed;
  }
  static const std::set<std::string> known = {"udp", "tcp", "tls", "https", "quic", "h3"};
  if (!known.count(scheme)) return parsed;
  std::string hostPort = rest;
  if (const auto slash = rest.find('/'); slash != std::string::npos) {
    hostPort = rest.substr(0, slash);
    if ((scheme == "https" || scheme == "h3") && rest.substr(slash) != "/dns-query") parsed.path = rest.substr(slash);
  }
  std::string host = hostPort;
  std::string port;
  if (!hostPort.empty() && hostPort.front() == '[') {
    const auto close = hostPort.find(']');
    if (close == std::string::npos) return parsed;
    host = hostPort.substr(1, close - 1);
    if (close + 1 < hostPort.size()) {
      if (hostPort[close + 1] != ':') return parsed;
      port = hostPort.substr(close + 2);
    }
  } else if (std::count(hostPort.begin(), hostPort.end(), ':') == 1) {
    host = hostPort.substr(0, hostPort.find(':'));
    port = hostPort.substr(hostPort.find(':') + 1);
  }
  if (host.empty()) return parsed;
  if (!port.empty()) {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return parsed;
    parsed.port = std::stoi(port);
    if (parsed.port < 1 || parsed.port > 65535) return parsed;
  }
  parsed.type = scheme;
  parsed.server = host;
  return parsed;
}

// Whether a DNS rule names the outbound "any": the legacy way to say which server resolves the
// outbounds' server names.
bool namesAnyOutbound(const Json &rule)
{
  if (!rule.is_object()) return false;
  const auto outbound = rule.find("outbound");
  if (outbound == rule.end()) return false;
  if (outbound->is_string()) return outbound->get_ref<const std::string &>() == "any";
  return outbound->is_array() && outbound->size() == 1 && (*outbound)[0] == "any";
}

} // namespace

void SingboxCompat::migrateLegacySpecialOutbounds(Json &config)
{
  _migrateSpecialOutbounds(config);
  _migrateInboundSniff(config);
  _migrateTunAddress(config);
  _migrateLegacyDnsServers(config);
  _migrateDnsServers(config);
  _dropGeoRules(config);
  _ensureDnsRoute(config);
  _setDefaultDomainResolver(config);
}

void SingboxCompat::_migrateSpecialOutbounds(Json &config)
{
  Json *outbounds = listAt(config, "outbounds");
  if (!outbounds) return;

  std::map<std::string, std::string> actions; // tag of a dropped outbound -> the rule action that replaces it
  auto actionFor = [](const Json &outbound) -> const char * {
    if (!outbound.is_object() || !present(outbound, "tag")) return nullptr;
    if (equals(outbound, "type", "dns")) return "hijack-dns";
    if (equals(outbound, "type", "block")) return "reject";
    return nullptr;
  };
  for (const Json &outbound : *outbounds) {
    if (const char *action = actionFor(outbound)) actions[textOf(outbound["tag"])] = action;
  }
  if (actions.empty()) return;

  Json kept = Json::array();
  for (Json &outbound : *outbounds) {
    if (!actionFor(outbound)) kept.push_back(std::move(outbound));
  }
  *outbounds = std::move(kept);

  // Selectors and test groups no longer list the dropped outbounds. The core refuses a group
  // without members, so a group left empty goes too, and what named it is handled as if it had
  // named the member it would have picked: its default, or else its first member. Dropping a
  // group can empty a group that listed it, hence the repeat.
  for (bool again = true; again;) {
    again = false;
    Json kept = Json::array();
    for (Json &outbound : *outbounds) {
      if (isGroup(outbound)) {
        Json &members = outbound["outbounds"];
        Json remaining = Json::array();
        std::string picked;
        for (Json &member : members) {
          const auto action = actions.find(textOf(member));
          if (action == actions.end())
            remaining.push_back(std::move(member));
          else if (picked.empty())
            picked = action->second;
        }
        const bool emptied = remaining.empty() && !members.empty();
        members = std::move(remaining);
        if (emptied) {
          if (const Json *fallback = present(outbound, "default"); fallback && actions.count(textOf(*fallback)))
            picked = actions.at(textOf(*fallback));
          if (const Json *tag = present(outbound, "tag")) {
            qCDebug(lcCore) << "compat: the group" << textOf(*tag).c_str() << "has no members left; it goes, and what named it takes"
                            << picked.c_str();
            actions[textOf(*tag)] = picked;
          }
          again = true;
          continue;
        }
      }
      kept.push_back(std::move(outbound));
    }
    *outbounds = std::move(kept);
  }
  for (Json &outbound : *outbounds) {
    if (!isGroup(outbound)) continue;
    const Json *fallback = present(outbound, "default");
    if (fallback && actions.count(textOf(*fallback))) outbound.erase("default");
  }

  Json *route = mapAt(config, "route");
  if (route) {
    // Without "final" the core takes its first outbound.
    const Json *final = present(*route, "final");
    if (final && actions.count(textOf(*final))) route->erase("final");
  }
  Json *rules = route ? listAt(*route, "rules") : nullptr;
  if (!rules) return;
  for (Json &rule : *rules) {
    if (!rule.is_object()) continue;
    const Json *outbound = present(rule, "outbound");
    if (!outbound) continue;
    const auto action = actions.find(textOf(*outbound));
    if (action == actions.end()) continue;
    rule.erase("outbound");
    rule["action"] = action->second;
  }
}

void SingboxCompat::_migrateInboundSniff(Json &config)
{
  Json *inbounds = listAt(config, "inbounds");
  if (!inbounds) return;
  bool found = false;
  for (Json &inbound : *inbounds) {
    if (!inbound.is_object()) continue;
    const auto sniff = inbound.find("sniff");
    if (sniff == inbound.end() || !sniff->is_boolean() || !sniff->get<bool>()) continue;
    inbound.erase("sniff");
    inbound.erase("sniff_override_destination");
    found = true;
  }
  if (!found) return;

  Json *route = routeOf(config);
  if (!route) return;
  Json &rules = rulesOf(*route);
  if (!anyAction(rules, "sniff")) rules.insert(rules.begin(), sniffRule());
}

void SingboxCompat::_migrateTunAddress(Json &config)
{
  Json *inbounds = listAt(config, "inbounds");
  if (!inbounds) return;
  for (Json &inbound : *inbounds) {
    if (!inbound.is_object() || !equals(inbound, "type", "tun")) continue;
    std::vector<std::string> addresses;
    auto add = [&addresses](const Json &value) {
      if (value.is_array()) {
        for (const Json &element : value)
          addresses.push_back(textOf(element));
      } else if (value.is_string() && !value.get_ref<const std::string &>().empty()) {
        addresses.push_back(value.get<std::string>());
      }
    };
    if (const auto it = inbound.find("address"); it != inbound.end()) add(*it);
    for (const char *legacy : {"inet4_address", "inet6_address"}) {
      const auto it = inbound.find(legacy);
      if (it == inbound.end()) continue;
      const Json removed = std::move(*it);
      inbound.erase(legacy);
      add(removed);
    }
    if (addresses.empty()) continue;
    Json unique = Json::array();
    std::set<std::string> seen;
    for (std::string &address : addresses) {
      if (seen.insert(address).second) unique.push_back(std::move(address));
    }
    inbound["address"] = std::move(unique);
  }
}

void SingboxCompat::_migrateLegacyDnsServers(Json &config)
{
  Json *dns = mapAt(config, "dns");
  Json *servers = dns ? listAt(*dns, "servers") : nullptr;
  if (!servers) return;

  std::map<std::string, std::string> rcodes; // tag of an rcode server -> the rcode its rules answer with
  Json kept = Json::array();
  for (Json &server : *servers) {
    const Json *address = server.is_object() && !present(server, "type") ? present(server, "address") : nullptr;
    if (!address || !address->is_string()) {
      kept.push_back(std::move(server));
      continue;
    }
    const LegacyAddress parsed = parseLegacyAddress(address->get<std::string>());
    if (parsed.type.empty()) {
      // The core names what it cannot read; a guess here could send queries elsewhere.
      qCDebug(lcCore) << "compat: a DNS server address of a form the client does not know stays as it is";
      kept.push_back(std::move(server));
      continue;
    }
    if (parsed.type == "rcode") {
      // An rcode server answers every query it gets with that code: the typed form has no such
      // server, the rules that named it answer with the code themselves.
      if (const Json *tag = present(server, "tag")) rcodes[textOf(*tag)] = parsed.rcode;
      continue;
    }
    Json typed = Json::object();
    typed["type"] = parsed.type;
    const Json *strategy = present(server, "address_strategy");
    for (auto &field : server.items()) {
      const std::string &key = field.key();
      if (key == "type" || key == "address_strategy" || key == "address_fallback_delay") continue;
      if (key == "address") {
        if (!parsed.server.empty()) typed["server"] = parsed.server;
        if (parsed.port) typed["server_port"] = parsed.port;
        if (!parsed.path.empty()) typed["path"] = parsed.path;
        if (!parsed.iface.empty()) typed["interface"] = parsed.iface;
        if (parsed.type == "fakeip" && dns->contains("fakeip") && (*dns)["fakeip"].is_object()) {
          for (const char *range : {"inet4_range", "inet6_range"}) {
            if (const Json *value = present((*dns)["fakeip"], range)) typed[range] = *value;
          }
        }
      } else if (key == "address_resolver") {
        if (field.value().is_null()) continue;
        // The resolver of the server's own name, with the strategy it resolved it with.
        typed["domain_resolver"] = strategy ? Json::object({{"server", field.value()}, {"strategy", *strategy}}) : field.value();
      } else {
        typed[key] = field.value();
      }
    }
    if (parsed.type == "fakeip" && dns->contains("fakeip")) dns->erase("fakeip");
    kept.push_back(std::move(typed));
  }
  *servers = std::move(kept);
  if (rcodes.empty()) return;

  if (const Json *final = present(*dns, "final"); final && rcodes.count(textOf(*final))) dns->erase("final");
  Json *rules = listAt(*dns, "rules");
  if (!rules) return;
  for (Json &rule : *rules) {
    if (!rule.is_object()) continue;
    const Json *server = present(rule, "server");
    if (!server) continue;
    const auto code = rcodes.find(textOf(*server));
    if (code == rcodes.end()) continue;
    rule.erase("server");
    rule.erase("action");
    rule["action"] = "predefined";
    rule["rcode"] = code->second;
  }
}

void SingboxCompat::_setDefaultDomainResolver(Json &config)
{
  Json *dns = mapAt(config, "dns");
  Json *servers = dns ? listAt(*dns, "servers") : nullptr;
  Json *route = mapAt(config, "route");
  if (!servers || !route || present(*route, "default_domain_resolver")) return;

  // The server that resolves the outbounds' server names: the one that a rule for the outbound
  // "any" named (that rule then says nothing more), else a local one, else the first that dials
  // directly (a name of the proxy server must not be resolved through the proxy), else the
  // default server, else the first.
  std::string chosen;
  if (Json *rules = listAt(*dns, "rules")) {
    Json kept = Json::array();
    for (Json &rule : *rules) {
      if (namesAnyOutbound(rule)) {
        if (const Json *server = present(rule, "server"); server && chosen.empty()) chosen = textOf(*server);
        rule.erase("outbound");
        const bool conditionsLeft = std::any_of(rule.items().begin(), rule.items().end(), [](const auto &field) {
          static const std::set<std::string> notConditions = {"server",      "action",        "strategy", "disable_cache",
                                                              "rewrite_ttl", "client_subnet", "invert"};
          return !notConditions.count(field.key());
        });
        if (!conditionsLeft) continue;
      }
      kept.push_back(std::move(rule));
    }
    *rules = std::move(kept);
  }
  auto tagOf = [](const Json &server) -> std::string {
    const Json *tag = server.is_object() ? present(server, "tag") : nullptr;
    return tag ? textOf(*tag) : std::string();
  };
  auto resolves = [](const Json &server) {
    // A fake-IP or hosts server answers from its own table, not for a server's real address.
    return server.is_object() && !equals(server, "type", "fakeip") && !equals(server, "type", "hosts");
  };
  auto pick = [&](auto &&wanted) {
    if (!chosen.empty()) return;
    for (const Json &server : *servers) {
      if (resolves(server) && !tagOf(server).empty() && wanted(server)) {
        chosen = tagOf(server);
        return;
      }
    }
  };
  pick([](const Json &server) { return equals(server, "type", "local"); });
  pick([](const Json &server) { return !present(server, "detour"); });
  if (const Json *final = present(*dns, "final")) pick([&](const Json &server) { return tagOf(server) == textOf(*final); });
  pick([](const Json &) { return true; });
  if (!chosen.empty()) (*route)["default_domain_resolver"] = chosen;
}

void SingboxCompat::_migrateDnsServers(Json &config)
{
  Json *dns = mapAt(config, "dns");
  if (!dns || !listAt(*dns, "servers")) return;

  std::optional<std::string> strategy;
  for (Json &server : *listAt(*dns, "servers")) {
    if (!server.is_object() || !present(server, "type")) continue;
    if (const auto it = server.find("strategy"); it != server.end()) {
      if (!strategy && !it->is_null()) strategy = textOf(*it);
      server.erase("strategy");
    }
    if (const auto it = server.find("address_resolver"); it != server.end()) {
      if (!present(server, "domain_resolver")) {
        const Json resolver = *it;
        server["domain_resolver"] = resolver;
      }
      server.erase("address_resolver");
    }
  }
  if (strategy && !present(*dns, "strategy")) (*dns)["strategy"] = *strategy;

  // Runs after the special outbounds were dropped, so their tags are not among these.
  std::set<std::string> tags;
  if (const Json *outbounds = listAt(config, "outbounds")) {
    for (const Json &outbound : *outbounds) {
      if (!outbound.is_object()) continue;
      if (const Json *tag = present(outbound, "tag")) tags.insert(textOf(*tag));
    }
  }
  std::optional<std::string> fallback;
  const Json *route = mapAt(config, "route");
  const Json *final = route ? present(*route, "final") : nullptr;
  if (tags.count("Auto"))
    fallback = "Auto";
  else if (final)
    fallback = textOf(*final);
  else if (tags.count("direct"))
    fallback = "direct";
  // A detour through an empty direct outbound is refused by the core, and no detour at all
  // means the same thing to it: the server dials directly.
  // (A configuration without an outbound list has no empty direct outbound to detour through.)
  if (const Json *list = listAt(config, "outbounds"); fallback && list && isEmptyDirect(*list, *fallback)) fallback.reset();

  const Json *outbounds = listAt(config, "outbounds");
  for (Json &server : *listAt(*dns, "servers")) {
    if (!server.is_object()) continue;
    const Json *detour = present(server, "detour");
    if (!detour) continue;
    if (tags.count(textOf(*detour))) {
      // The usual shape of the service's lines: a server that detours through the plain
      // {"type": "direct", "tag": "direct"}, which the core refuses at start. Without the detour
      // the server dials directly, which is what the detour meant.
      if (outbounds && isEmptyDirect(*outbounds, textOf(*detour))) {
        qCDebug(lcCore) << "compat: a DNS server's detour" << textOf(*detour).c_str()
                        << "is an outbound without dial options; the server dials directly";
        server.erase("detour");
      }
      continue;
    }
    if (fallback) {
      server["detour"] = *fallback;
    } else {
      qCDebug(lcCore) << "compat: a DNS server's detour" << textOf(*detour).c_str() << "names no outbound; the server dials directly";
      server.erase("detour");
    }
  }
}

void SingboxCompat::_dropGeoRules(Json &config)
{
  for (const char *section : {"route", "dns"}) {
    Json *map = mapAt(config, section);
    Json *rules = map ? listAt(*map, "rules") : nullptr;
    if (!rules) continue;
    Json kept = Json::array();
    for (std::size_t i = 0; i < rules->size(); ++i) {
      Json &rule = (*rules)[i];
      const std::vector<std::string> fields = geoFieldsOf(rule);
      if (fields.empty()) {
        kept.push_back(std::move(rule));
        continue;
      }
      std::string named;
      for (const std::string &field : fields)
        named += (named.empty() ? "" : ", ") + field;
      // Rules hold no credentials: the whole rule is named, so that what was lost can be told.
      qCWarning(lcCore).noquote() << QStringLiteral("compat: %1.rules[%2] dropped: the core no longer has the databases of its %3: %4")
                                         .arg(QLatin1String(section))
                                         .arg(i)
                                         .arg(QString::fromStdString(named), QString::fromStdString(rule.dump()));
    }
    *rules = std::move(kept);
  }
}

void SingboxCompat::_ensureDnsRoute(Json &config)
{
  Json *route = routeOf(config);
  if (!route) return;
  Json &rules = rulesOf(*route);
  if (!anyAction(rules, "sniff")) rules.insert(rules.begin(), sniffRule());
  if (!anyAction(rules, "hijack-dns")) {
    const auto sniff = std::find_if(rules.begin(), rules.end(), [](const Json &rule) { return isAction(rule, "sniff"); });
    const auto at = sniff == rules.end() ? rules.begin() : std::next(sniff);
    rules.insert(at, Json::object({{"protocol", "dns"}, {"action", "hijack-dns"}}));
  }
}
