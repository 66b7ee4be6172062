/*
 * Holds a configuration against lists of what it may contain before a core on the privileged side
 * gets it, and throws CoreConfigRefused at the first thing that does not fit, with the path to it.
 * The text form of checked bounds the nesting and parses, then calls the other, which looks at the
 * top-level keys, walks the whole tree for keys that name files, and goes through the sections one
 * by one. The only thing changed on the way is the path of local rule sets.
 */
#include "core/core_config_check.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/json_depth.h"

namespace {

using Keys = std::initializer_list<std::string_view>;

bool among(std::string_view key, Keys keys)
{
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The two overloads build the path shown in a refusal; nothing is looked up by it. From an empty
// path, "route", then "rule_set", then index 2 give "route.rule_set[2]".
std::string at(const std::string &path, const std::string &key)
{
  return path.empty() ? key : path + "." + key;
}

std::string at(const std::string &path, std::size_t index)
{
  return path + "[" + std::to_string(index) + "]";
}

// The checks count on this not returning: text(), for one, reads the value right after it.
[[noreturn]] void refuse(const std::string &where, const std::string &why)
{
  throw CoreConfigRefused(where, why);
}

const Json &object(const Json &value, const std::string &where)
{
  if (!value.is_object()) refuse(where, "not an object");
  return value;
}

// The twin for values that are changed afterwards: checkRuleSets writes through the reference it
// returns.
Json &object(Json &value, const std::string &where)
{
  if (!value.is_object()) refuse(where, "not an object");
  return value;
}

Json &list(Json &value, const std::string &where)
{
  if (!value.is_array()) refuse(where, "not a list");
  return value;
}

// A missing member is refused here too: callers pass value(key, Json()), which gives null when the
// key is absent, and null is not a text.
std::string text(const Json &value, const std::string &where)
{
  if (!value.is_string()) refuse(where, "not a text");
  return value.get<std::string>();
}

// Every key of the object is one of keys.
void onlyKeys(const Json &value, const std::string &where, Keys keys)
{
  // object() refuses anything but an object first, so callers may use find() on the value once
  // this returns. A key the core newly learns is refused until it is added to the caller's list.
  for (const auto &[key, member] : object(value, where).items()) {
    if (!among(key, keys)) refuse(at(where, key), "not a key this configuration may hold");
  }
}

// Keys that name a file the core would read or write, or a program it would run, wherever they
// stand: TLS certificates and keys, ECH and SSH keys, Tor's program and folder, the control
// interface's web pages (downloaded, then served).
void noFileKeys(const Json &value, const std::string &where)
{
  // A plain "path" is not among them; the hosts server, the cache file and the local rule sets
  // have their own checks for it.
  static const Keys fileKeys{"certificate_path",
                             "key_path",
                             "client_certificate_path",
                             "client_key_path",
                             "config_path",
                             "private_key_path",
                             "executable_path",
                             "data_directory",
                             "torrc",
                             "external_ui",
                             "external_ui_download_url",
                             "external_ui_download_detour"};
  // Matched by name at any depth, whatever the value is: a certificate_path in the first
  // outbound's tls is refused as "outbounds[0].tls.certificate_path". The walk recurses once per
  // level, and the text form of checked has bounded the levels before it parses.
  if (value.is_object()) {
    for (const auto &[key, member] : value.items()) {
      if (among(key, fileKeys)) refuse(at(where, key), "names a file or a program of the tunnel's side");
      noFileKeys(member, at(where, key));
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      noFileKeys(value[i], at(where, i));
  }
}

// A listening address on this computer only: an IP literal of the loopback.
bool loopback(const std::string &address)
{
  const QHostAddress host(QString::fromStdString(address));
  return !host.isNull() && host.isLoopback();
}

void checkLog(const Json &log, const std::string &where)
{
  // The list below would refuse output as well; this test only gives the clearer reason. A log
  // that is not an object falls through to onlyKeys.
  if (log.is_object() && log.contains("output")) refuse(at(where, "output"), "writes a file of the tunnel's side");
  onlyKeys(log, where, {"disabled", "level", "timestamp"});
}

void checkInbound(const Json &inbound, const std::string &where, const CoreConfigCheck::Policy &policy)
{
  // Has to come before value(), which on anything but an object throws the library's own error
  // instead of a refusal.
  object(inbound, where);
  const std::string type = text(inbound.value("type", Json()), at(where, "type"));
  if (type == "tun") return; // the tunnel itself: no listener
  if (!among(type, {"mixed", "socks", "http"})) refuse(at(where, "type"), "\"" + type + "\" is not an inbound this configuration may hold");
  onlyKeys(inbound, where,
           {"type", "tag", "listen", "listen_port", "tcp_fast_open", "tcp_multi_path", "udp_fragment", "udp_timeout", "detour", "sniff",
            "sniff_override_destination", "sniff_timeout", "domain_strategy", "udp_disable_domain_unmapping", "users", "set_system_proxy"});
  const auto listen = inbound.find("listen");
  // Without an address the core listens on every one.
  if (listen == inbound.end()) refuse(at(where, "listen"), "missing: the core would listen on every address");
  // The address has to be a text and a loopback literal; a host name is refused even if it would
  // resolve to this computer.
  if (const std::string address = text(*listen, at(where, "listen")); !loopback(address))
    refuse(at(where, "listen"), "\"" + address + "\" is off this computer");
  // Compared with false rather than read as a boolean: without the policy's leave, true is refused
  // and so is null or a text. A plain false may stay.
  if (const auto proxy = inbound.find("set_system_proxy"); proxy != inbound.end() && *proxy != false && !policy.coreSetsSystemProxy)
    refuse(at(where, "set_system_proxy"), "the desktop's proxy is the user's, set by the client");
}

void checkOutbound(const Json &outbound, const std::string &where)
{
  object(outbound, where);
  static const Keys types{"direct", "block", "dns",      "selector",  "urltest", "socks",     "http",   "shadowsocks", "vmess",
                          "trojan", "vless", "hysteria", "hysteria2", "tuic",    "shadowtls", "anytls", "wireguard"};
  const std::string type = text(outbound.value("type", Json()), at(where, "type"));
  // Only the type is held against a list here. For the members below it there is the walk for file
  // keys, which checked has run by then.
  if (!among(type, types)) refuse(at(where, "type"), "\"" + type + "\" is not an outbound this configuration may hold");
}

void checkDns(const Json &dns, const std::string &where)
{
  // This settles the names of the members; of their contents, the servers alone are looked at
  // below.
  onlyKeys(dns, where,
           {"servers", "rules", "final", "strategy", "disable_cache", "disable_expire", "independent_cache", "cache_capacity",
            "reverse_mapping", "client_subnet", "fakeip"});
  const auto servers = dns.find("servers");
  if (servers == dns.end()) return;
  if (!servers->is_array()) refuse(at(where, "servers"), "not a list");
  for (std::size_t i = 0; i < servers->size(); ++i) {
    // Each server has to be an object, in the older form too; one without a type then skips the
    // remaining tests.
    const Json &server = object((*servers)[i], at(at(where, "servers"), i));
    const std::string here = at(at(where, "servers"), i);
    if (!server.contains("type")) continue; // the legacy form: an address, no file
    const std::string type = text(server["type"], at(here, "type"));
    if (!among(type, {"local", "hosts", "tcp", "udp", "tls", "quic", "https", "h3", "dhcp", "fakeip"}))
      refuse(at(here, "type"), "\"" + type + "\" is not a DNS server this configuration may hold");
    // A hosts server reads its file; the ones it is given inline are enough.
    if (type == "hosts" && server.contains("path")) refuse(at(here, "path"), "names a file of the tunnel's side");
  }
}

// A remote rule set comes over https, or plain http from this computer (a local test server).
void checkRuleSetUrl(const Json &url, const std::string &where)
{
  const QUrl parsed(QString::fromStdString(text(url, where)), QUrl::StrictMode);
  const bool https = parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
  const bool localHttp = parsed.isValid() && parsed.scheme() == QLatin1String("http") && loopback(parsed.host().toStdString());
  if (!https && !localHttp) refuse(where, "not an https address");
}

void checkRuleSets(Json &sets, const std::string &where, const CoreConfigCheck::Policy &policy)
{
  list(sets, where);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::string here = at(where, i);
    // Not constant, because the path of a local set is written into the caller's tree.
    Json &set = object(sets[i], here);
    const std::string type = text(set.value("type", Json()), at(here, "type"));
    // Each kind has its own list of keys, so a path on a remote set or a url on a local one is
    // refused.
    if (type == "remote") {
      onlyKeys(set, here, {"tag", "type", "format", "url", "download_detour", "update_interval"});
      checkRuleSetUrl(set.value("url", Json()), at(here, "url"));
    } else if (type == "local") {
      // One of the three the client ships, read from the privileged side's own copy.
      onlyKeys(set, here, {"tag", "type", "format", "path"});
      // The tag becomes a file name below, so it has to be one of the known names before it is
      // used: a text such as "../x" does not get that far.
      const std::string tag = text(set.value("tag", Json()), at(here, "tag"));
      if (!among(tag, {"geoip-private", "geoip-cn", "geosite-cn"}))
        refuse(at(here, "tag"), "\"" + tag + "\" is not a rule set of the client's");
      // Whatever path came with the configuration is overwritten, or added if it was missing. With
      // the folder "/srv/sets", "geoip-cn" gives "/srv/sets/geoip-cn.srs".
      set["path"] =
          QDir::toNativeSeparators(QDir(policy.ruleSetFolder).filePath(QString::fromStdString(tag) + QStringLiteral(".srs"))).toStdString();
    } else if (type == "inline") {
      // An inline set carries its rules itself, so it has neither a path nor a url to check.
      onlyKeys(set, here, {"tag", "type", "rules"});
    } else {
      refuse(at(here, "type"), "\"" + type + "\" is not a kind of rule set this configuration may hold");
    }
  }
}

void checkRoute(Json &route, const std::string &where, const CoreConfigCheck::Policy &policy)
{
  onlyKeys(route, where,
           {"rules", "rule_set", "final", "auto_detect_interface", "default_interface", "default_mark", "default_domain_resolver",
            "find_process", "default_network_strategy", "default_network_type", "default_fallback_network_type", "default_fallback_delay"});
  // A route without rule sets is accepted. The paths set in there reach the caller through the
  // reference.
  if (const auto sets = route.find("rule_set"); sets != route.end()) checkRuleSets(*sets, at(where, "rule_set"), policy);
}

void checkExperimental(const Json &experimental, const std::string &where)
{
  onlyKeys(experimental, where, {"cache_file", "clash_api"});
  if (const auto cache = experimental.find("cache_file"); cache != experimental.end()) {
    const std::string here = at(where, "cache_file");
    // Also refuses a cache_file that is not an object, which the find() below relies on. The path
    // may be left out.
    onlyKeys(*cache, here, {"enabled", "path", "cache_id", "store_fakeip", "store_rdrc", "rdrc_timeout"});
    // A bare file name lies in the core's own folder; anything else could be any file.
    if (const auto path = cache->find("path"); path != cache->end()) {
      const QString name = QString::fromStdString(text(*path, at(here, "path")));
      // Both kinds of slash and the colon are refused on each platform. "cache.db" passes and
      // "../cache.db" fails on its slash; ".." and "." hold none of these characters and need
      // tests of their own.
      if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
          name == QLatin1String("..") || name == QLatin1String("."))
        refuse(at(here, "path"), "not a file name in the core's own folder");
    }
  }
  if (const auto api = experimental.find("clash_api"); api != experimental.end()) {
    const std::string here = at(where, "clash_api");
    onlyKeys(*api, here,
             {"external_controller", "secret", "default_mode", "access_control_allow_origin", "access_control_allow_private_network"});
    // Without a controller no secret is asked for.
    if (const auto controller = api->find("external_controller"); controller != api->end()) {
      const QString address = QString::fromStdString(text(*controller, at(here, "external_controller")));
      // The last colon is the one before the port, as an IPv6 address has colons of its own:
      // "[::1]:9090" gives "[::1]", then "::1" without the brackets. ":9090" gives an empty host,
      // which is no loopback address and is refused.
      const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
      QString host = address.left(colon);
      if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
      if (colon < 0 || !loopback(host.toStdString())) refuse(at(here, "external_controller"), "not an address on this computer");
      // It steers the tunnel: any local program could, without a secret.
      if (text(api->value("secret", Json("")), at(here, "secret")).empty())
        refuse(at(here, "secret"), "missing: the control interface needs one");
    }
  }
}

} // namespace

// Works on its own copy and returns it. Callers have to pass on the returned value and not what
// they gave, since only that one has the paths of the local rule sets set.
Json CoreConfigCheck::checked(Json configuration, const Policy &policy)
{
  object(configuration, "the configuration");
  // The path is empty here so that refusals begin with the key itself, "route" and not ".route".
  // It is also why the line above tests for an object first, under a readable name.
  onlyKeys(configuration, "", {"log", "dns", "inbounds", "outbounds", "route", "experimental"});
  noFileKeys(configuration, "");
  if (const auto log = configuration.find("log"); log != configuration.end()) checkLog(*log, "log");
  if (const auto dns = configuration.find("dns"); dns != configuration.end()) checkDns(*dns, "dns");
  // Each section may be missing, and is checked only when it is there.
  if (const auto inbounds = configuration.find("inbounds"); inbounds != configuration.end()) {
    list(*inbounds, "inbounds");
    for (std::size_t i = 0; i < inbounds->size(); ++i)
      checkInbound((*inbounds)[i], at("inbounds", i), policy);
  }
  if (const auto outbounds = configuration.find("outbounds"); outbounds != configuration.end()) {
    list(*outbounds, "outbounds");
    for (std::size_t i = 0; i < outbounds->size(); ++i)
      checkOutbound((*outbounds)[i], at("outbounds", i));
  }
  if (const auto route = configuration.find("route"); route != configuration.end()) checkRoute(*route, "route", policy);
  if (const auto experimental = configuration.find("experimental"); experimental != configuration.end())
    checkExperimental(*experimental, "experimental");
  return configuration;
}

Json CoreConfigCheck::checked(const QByteArray &text, const Policy &policy)
{
  // Tested on the raw text, before the tree is built, because noFileKeys recurses through whatever
  // comes out of the parser.
  if (JsonDepth::nestsDeeperThan(text.constData(), std::size_t(text.size()))) refuse("the configuration", "nests too deep");
  // Parsed without exceptions, so that bad JSON ends as a refusal like the others. A text of
  // "null" is valid JSON and is refused later, as not an object.
  Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
  if (parsed.is_discarded()) refuse("the configuration", "not JSON");
  return checked(std::move(parsed), policy);
}
