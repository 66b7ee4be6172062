// A stand-in for the core executable, for development and tests. It accepts the core's command
// line ("run", "-c", the configuration file, "-D", the working folder) and environment, checks
// the configuration the way the client must prepare it, logs like the core (on standard error,
// as the core does), and runs until SIGTERM. What it finds wrong goes to standard error as a
// FATAL line, and it exits with status 1.
//
// Like the core, an inbound with "set_system_proxy": true points the desktop's proxy (GNOME's,
// through gsettings on PATH) at itself while it starts, and turns it off ("none") when it stops.
//
// Like the core, it serves the control interface (the clash API) where the configuration turns it
// on: /traffic and /connections with figures it makes up (see "The control interface" below).
//
// Like the 1.12 core, it reads every local rule set as the core's reader does and refuses one it
// cannot read with the core's own words ("create service: initialize router: parse rule-set[0]:
// zlib: invalid header"); downloads the remote rule sets while it starts, keeps them in its cache
// file, and fails or hangs where the core does ("Remote rule sets" below); warns of the
// configuration forms that 1.14 removes; colours its level words unless run with --disable-color;
// and prints its started line ("sing-box started (0.01s)") once everything runs.
//
// Test switches, in the configuration's "stand_in" object:
//   "stdout", "stderr"   text written once to that stream after the start lines
//   "stderr_after_ms"    write "stderr" this many milliseconds after the start instead (a
//                        failure that comes while the core runs: another VPN taking the device)
//   "stdout_split_at"    write "stdout" in two pieces, split at this byte, 100 ms apart
//   "connections"        destinations ("busybox.net:443", ...): one INFO line each on standard
//                        error after the start, as the core logs every connection
//   "start_failure"      the start fails: "FATAL[0000] start service: <text>" before the started
//                        line, then exit 1, as the core does when the tunnel device is taken
//   "start_failure_split_at"  write that line in two pieces, split at this byte, 100 ms apart
//   "quiet_start"        true: no "sing-box started" line
//   "need_capability"    true: a tun inbound needs CAP_NET_ADMIN, as the core's does; without it
//                        the start fails with "operation not permitted" and exit 1
//   "exit_after_ms"      end by itself after that many milliseconds, with "exit_code" (default 0)
//   "ignore_sigterm"     true: keep running on SIGTERM (only SIGKILL ends it)
//   "sigterm_delay_ms"   on SIGTERM, take this long to take the tunnel down before ending
//   "report_cwd"         true: an INFO line naming the folder it was started in
//   "traffic_garbage"    true: /traffic sends two lines a client must refuse before the good ones
//   "direct_unreachable" true: a remote rule set downloaded through a "direct" outbound meets a
//                        network that blocks its host ("connect: network is unreachable")
//   "rule_set_stall_warn_ms"  when a remote rule set that never comes is warned of (10000)

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "http_get.h"
#include "srs_reader.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int)
{
  g_terminate = 1;
}

std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

// The core colours its level words even when its standard error is a pipe, unless it is run with
// --disable-color.
bool g_colour = true;

// "INFO[0003] ": the level and the seconds since the start, as the core writes them.
std::string stamp(const char *level)
{
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - g_start).count();
  const std::string name = level;
  const char *colour = name == "FATAL" || name == "ERROR" ? "\x1b[31m" : name == "WARN" ? "\x1b[33m" : "\x1b[36m";
  char text[64];
  if (g_colour)
    std::snprintf(text, sizeof text, "%s%s\x1b[0m[%04lld] ", colour, level, static_cast<long long>(seconds));
  else
    std::snprintf(text, sizeof text, "%s[%04lld] ", level, static_cast<long long>(seconds));
  return text;
}

// One write per call, so that a reader sees the text as one chunk.
void write(std::FILE *stream, const std::string &text)
{
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

const Json *find(const Json &object, const char *key)
{
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string text(const Json *value, const std::string &otherwise = "")
{
  return value && value->is_string() ? value->get<std::string>() : otherwise;
}

bool isLoopback(const std::string &controller)
{
  const auto colon = controller.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = controller.substr(0, colon);
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

// What the core's reader says of a compiled rule set; empty when it reads it.
std::string ruleSetError(const std::string &bytes)
{
  const srs::Loaded loaded = srs::read(bytes);
  return loaded.ok ? std::string() : loaded.error;
}

// What the core knows, after the option structs of sing-box 1.12 (the version the shipped core
// is built from), for the sections the client writes or migrates: inbounds, outbounds, dns,
// route and experimental. A field listed nowhere for its object is refused, as the core refuses
// it. Objects nested deeper (tls, transport, multiplex, users, fakeip, ...) are not looked into.
//
// Each entry: the object ("outbound/trojan", "dns-server/udp", "route"), the field groups it
// takes (one-word names below, "@dial" and the like), then its own fields.
using Names = std::vector<std::string>;
const std::map<std::string, Names> kFieldGroups = {
    {"@dial",
     {"detour", "bind_interface", "inet4_bind_address", "inet6_bind_address", "routing_mark", "reuse_addr", "netns", "connect_timeout",
      "tcp_fast_open", "tcp_multi_path", "udp_fragment", "domain_resolver", "network_strategy", "network_type", "fallback_network_type",
      "fallback_delay", "domain_strategy"}},
    {"@server", {"server", "server_port"}},
    // The inbound fields that rule actions replaced; still read by 1.12.
    {"@legacy-inbound", {"sniff", "sniff_override_destination", "sniff_timeout", "domain_strategy", "udp_disable_domain_unmapping"}},
    {"@listen",
     {"listen", "listen_port", "bind_interface", "routing_mark", "reuse_addr", "netns", "tcp_fast_open", "tcp_multi_path", "udp_fragment",
      "udp_timeout", "detour"}},
    {"@match",
     {"inbound",
      "ip_version",
      "network",
      "auth_user",
      "protocol",
      "client",
      "domain",
      "domain_suffix",
      "domain_keyword",
      "domain_regex",
      "source_ip_cidr",
      "source_ip_is_private",
      "ip_cidr",
      "ip_is_private",
      "source_port",
      "source_port_range",
      "port",
      "port_range",
      "process_name",
      "process_path",
      "process_path_regex",
      "package_name",
      "user",
      "user_id",
      "clash_mode",
      "network_type",
      "network_is_expensive",
      "network_is_constrained",
      "wifi_ssid",
      "wifi_bssid",
      "rule_set",
      "rule_set_ip_cidr_match_source",
      "invert",
      "type",
      "mode",
      "rules"}},
    {"@group", {"outbounds", "interrupt_exist_connections"}},
};
const std::map<std::string, Names> kObjects = {
    {"inbound/tun",
     {"@legacy-inbound", "interface_name", "mtu", "address", "auto_route", "iproute2_table_index", "iproute2_rule_index", "auto_redirect",
      "auto_redirect_input_mark", "auto_redirect_output_mark", "strict_route", "route_address", "route_exclude_address",
      "route_address_set", "route_exclude_address_set", "include_interface", "exclude_interface", "include_uid", "include_uid_range",
      "exclude_uid", "exclude_uid_range", "include_android_user", "include_package", "exclude_package", "endpoint_independent_nat",
      "udp_timeout", "stack", "platform", "gso",
      // Read only with ENABLE_DEPRECATED_TUN_ADDRESS_X.
      "inet4_address", "inet6_address", "inet4_route_address", "inet6_route_address", "inet4_route_exclude_address",
      "inet6_route_exclude_address"}},
    {"inbound/mixed", {"@listen", "@legacy-inbound", "users", "set_system_proxy"}},
    {"inbound/socks", {"@listen", "@legacy-inbound", "users"}},
    {"inbound/http", {"@listen", "@legacy-inbound", "users", "tls", "set_system_proxy"}},
    {"outbound/direct", {"@dial", "override_address", "override_port"}},
    // Read only with ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS.
    {"outbound/block", {}},
    {"outbound/dns", {}},
    {"outbound/selector", {"@group", "default"}},
    {"outbound/urltest", {"@group", "url", "interval", "tolerance", "idle_timeout"}},
    {"outbound/trojan", {"@dial", "@server", "password", "network", "tls", "multiplex", "transport"}},
    {"outbound/vless", {"@dial", "@server", "uuid", "flow", "network", "tls", "packet_encoding", "multiplex", "transport"}},
    {"outbound/vmess",
     {"@dial", "@server", "uuid", "security", "alter_id", "global_padding", "authenticated_length", "network", "tls", "packet_encoding",
      "multiplex", "transport"}},
    {"outbound/shadowsocks", {"@dial", "@server", "method", "password", "plugin", "plugin_opts", "network", "udp_over_tcp", "multiplex"}},
    {"outbound/hysteria2",
     {"@dial", "@server", "server_ports", "hop_interval", "up_mbps", "down_mbps", "obfs", "password", "network", "tls", "brutal_debug"}},
    {"dns",
     {"servers", "rules", "final", "strategy", "disable_cache", "disable_expire", "independent_cache", "cache_capacity", "reverse_mapping",
      "client_subnet", "fakeip"}},
    // A server without "type" is the legacy form, read until 1.14.
    {"dns-server/legacy",
     {"address", "address_resolver", "address_strategy", "address_fallback_delay", "strategy", "detour", "client_subnet"}},
    {"dns-server/local", {"@dial"}},
    {"dns-server/hosts", {"path", "predefined"}},
    {"dns-server/tcp", {"@dial", "@server"}},
    {"dns-server/udp", {"@dial", "@server"}},
    {"dns-server/tls", {"@dial", "@server", "tls"}},
    {"dns-server/quic", {"@dial", "@server", "tls"}},
    {"dns-server/https", {"@dial", "@server", "path", "headers", "tls"}},
    {"dns-server/h3", {"@dial", "@server", "path", "headers", "tls"}},
    {"dns-server/dhcp", {"@dial", "interface"}},
    {"dns-server/fakeip", {"inet4_range", "inet6_range"}},
    {"dns-rule",
     {"@match", "query_type", "outbound", "ip_accept_any", "rule_set_ip_cidr_accept_empty", "action", "server", "strategy", "disable_cache",
      "rewrite_ttl", "client_subnet", "method", "no_drop", "rcode", "answer", "ns", "extra"}},
    {"route",
     {"rules", "rule_set", "final", "auto_detect_interface", "override_android_vpn", "default_interface", "default_mark", "find_process",
      "default_domain_resolver", "default_network_strategy", "default_network_type", "default_fallback_network_type",
      "default_fallback_delay"}},
    {"route-rule",
     {"@match",
      "action",
      "outbound",
      "override_address",
      "override_port",
      "network_strategy",
      "fallback_delay",
      "udp_disable_domain_unmapping",
      "udp_connect",
      "udp_timeout",
      "tls_fragment",
      "tls_fragment_fallback_delay",
      "tls_record_fragment",
      "method",
      "no_drop",
      "sniffer",
      "timeout",
      "server",
      "strategy",
      "disable_cache",
      "rewrite_ttl",
      "client_subnet"}},
    {"rule-set/local", {"format", "path"}},
    {"rule-set/remote", {"format", "url", "download_detour", "update_interval"}},
    {"rule-set/inline", {"rules"}},
    {"experimental", {"cache_file", "clash_api", "v2ray_api", "debug"}},
    {"cache-file", {"enabled", "path", "cache_id", "store_fakeip", "store_rdrc", "rdrc_timeout"}},
    {"clash-api",
     {"external_controller", "external_ui", "external_ui_download_url", "external_ui_download_detour", "secret", "default_mode",
      "access_control_allow_origin", "access_control_allow_private_network"}},
};
// Rule fields that 1.12 removed, with the databases they read: a rule that has one fails the load.
const Names kRemovedRuleFields = {"geosite", "geoip", "source_geoip"};

// The first thing the core would refuse, as its fatal line says it.
struct Refusal
{
  std::string line;
};

bool knows(const std::string &object, const std::string &field)
{
  if (field == "type" || field == "tag") return true;
  const auto it = kObjects.find(object);
  if (it == kObjects.end()) return false;
  for (const std::string &name : it->second) {
    if (name == field) return true;
    if (name[0] != '@') continue;
    const Names &group = kFieldGroups.at(name);
    if (std::find(group.begin(), group.end(), field) != group.end()) return true;
  }
  return false;
}

// The configuration as the core reads and starts it; throws the core's refusal.
class Checker
{
public:
  Checker(const Json &config, const fs::path &file, const fs::path &directory) : _config(config), _file(file), _directory(directory) {}

  void check()
  {
    decode();
    create();
    start();
  }

private:
  [[noreturn]] void decodeFails(const std::string &where, const std::string &what) const
  {
    throw Refusal{"decode config at " + _file.string() + ": " + where + ": " + what};
  }
  [[noreturn]] static void startFails(const std::string &what) { throw Refusal{"start service: " + what}; }

  // The core reads each section into its option struct; unknown fields and wrong kinds fail here.
  void decode()
  {
    for (const char *section : {"inbounds", "outbounds"}) {
      const Json *list = find(_config, section);
      if (!list || list->is_null()) continue;
      if (!list->is_array()) decodeFails(section, "json: cannot unmarshal " + kindOf(*list) + " into a list");
      const std::string kind = section == std::string("inbounds") ? "inbound" : "outbound";
      for (std::size_t i = 0; i < list->size(); ++i)
        object(at(section, i), (*list)[i], kind + "/" + typeOf(at(section, i), (*list)[i], kind));
    }
    if (const Json *dns = find(_config, "dns"); dns && !dns->is_null()) {
      object("dns", *dns, "dns");
      const Json *servers = list("dns.servers", find(*dns, "servers"));
      for (std::size_t i = 0; servers && i < servers->size(); ++i) {
        const Json &server = (*servers)[i];
        const std::string where = at("dns.servers", i);
        object(where, server, "dns-server/" + (find(server, "type") ? typeOf(where, server, "DNS server") : "legacy"));
      }
      rules("dns.rules", find(*dns, "rules"), "dns-rule");
    }
    if (const Json *route = find(_config, "route"); route && !route->is_null()) {
      object("route", *route, "route");
      rules("route.rules", find(*route, "rules"), "route-rule");
      const Json *sets = list("route.rule_set", find(*route, "rule_set"));
      for (std::size_t i = 0; sets && i < sets->size(); ++i) {
        const std::string where = at("route.rule_set", i);
        object(where, (*sets)[i], "rule-set/" + typeOf(where, (*sets)[i], "rule-set"));
      }
    }
    if (const Json *experimental = find(_config, "experimental"); experimental && !experimental->is_null()) {
      object("experimental", *experimental, "experimental");
      if (const Json *cache = find(*experimental, "cache_file")) object("experimental.cache_file", *cache, "cache-file");
      if (const Json *clash = find(*experimental, "clash_api")) object("experimental.clash_api", *clash, "clash-api");
    }
  }

  static std::string at(const std::string &list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

  static std::string kindOf(const Json &value)
  {
    if (value.is_string()) return "string";
    if (value.is_boolean()) return "bool";
    if (value.is_number()) return "number";
    return value.is_array() ? "array" : "object";
  }

  const Json *list(const std::string &where, const Json *value) const
  {
    if (!value || value->is_null()) return nullptr;
    if (!value->is_array()) decodeFails(where, "json: cannot unmarshal " + kindOf(*value) + " into a list");
    return value;
  }

  std::string typeOf(const std::string &where, const Json &entry, const std::string &kind) const
  {
    const Json *type = find(entry, "type");
    if (!type || !type->is_string()) decodeFails(where, "missing " + kind + " type");
    return type->get<std::string>();
  }

  void object(const std::string &where, const Json &value, const std::string &object) const
  {
    if (!value.is_object()) decodeFails(where, "json: cannot unmarshal " + kindOf(value) + " into an object");
    if (!kObjects.count(object)) decodeFails(where, "unknown type: " + object.substr(object.find('/') + 1));
    for (const auto &field : value.items()) {
      if (std::find(kRemovedRuleFields.begin(), kRemovedRuleFields.end(), field.key()) != kRemovedRuleFields.end())
        decodeFails(where, field.key() + " database is deprecated in sing-box 1.8.0 and removed in sing-box 1.12.0");
      if (!knows(object, field.key())) decodeFails(where, "json: unknown field \"" + field.key() + "\"");
    }
    if (const Json *tag = find(value, "tag"); tag && !tag->is_null() && !tag->is_string())
      decodeFails(where + ".tag", "json: cannot unmarshal " + kindOf(*tag) + " into a string");
  }

  void rules(const std::string &where, const Json *value, const std::string &object) const
  {
    const Json *rules = list(where, value);
    for (std::size_t i = 0; rules && i < rules->size(); ++i) {
      const Json &rule = (*rules)[i];
      this->object(at(where, i), rule, object);
      if (text(find(rule, "type"), "") == "logical") this->rules(at(where, i) + ".rules", find(rule, "rules"), object);
    }
  }

  // Creating the instance: the router reads every local rule set, and refuses one it cannot read
  // with the words of the core's reader.
  void create() const
  {
    const Json *route = find(_config, "route");
    const Json *sets = route ? find(*route, "rule_set") : nullptr;
    if (!sets || !sets->is_array()) return;
    for (std::size_t i = 0; i < sets->size(); ++i) {
      const Json &set = (*sets)[i];
      if (text(find(set, "type"), "") != "local" || text(find(set, "format"), "binary") != "binary") continue;
      const std::string prefix = "create service: initialize router: parse rule-set[" + std::to_string(i) + "]: ";
      fs::path path = text(find(set, "path"), "");
      if (path.empty()) continue;
      if (path.is_relative()) path = _directory / path;
      std::ifstream in(path, std::ios::binary);
      if (!in) throw Refusal{prefix + "open " + path.string() + ": no such file or directory"};
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string error = ruleSetError(bytes);
      if (!error.empty()) throw Refusal{prefix + error};
    }
  }

  // Start-up: every name must lead somewhere, and some combinations make no sense to the core.
  void start() const
  {
    std::map<std::string, const Json *> outbounds;
    if (const Json *list = find(_config, "outbounds"); list && list->is_array()) {
      for (const Json &outbound : *list) {
        if (const Json *tag = find(outbound, "tag"); tag && tag->is_string()) outbounds[tag->get<std::string>()] = &outbound;
      }
      for (const Json &outbound : *list) {
        const std::string name = "outbound[" + text(find(outbound, "tag"), "") + "]";
        if (const Json *detour = find(outbound, "detour"))
          needOutbound(outbounds, *detour, "initialize " + name + ": outbound detour not found");
        const Json *members = find(outbound, "outbounds");
        if (!members) continue;
        if (!members->is_array() || members->empty()) startFails("initialize " + name + ": missing tags");
        for (const Json &member : *members)
          needOutbound(outbounds, member, "initialize " + name + ": outbound not found");
        if (const Json *fallback = find(outbound, "default"); fallback && !text(fallback, "").empty())
          needOutbound(outbounds, *fallback, "initialize " + name + ": default outbound not found");
      }
    }

    std::set<std::string> ruleSets;
    std::set<std::string> servers;
    const Json *route = find(_config, "route");
    const Json *dns = find(_config, "dns");
    if (const Json *sets = route ? find(*route, "rule_set") : nullptr; sets && sets->is_array()) {
      for (const Json &set : *sets) {
        ruleSet(set, outbounds);
        ruleSets.insert(text(find(set, "tag"), ""));
      }
    }
    if (const Json *list = dns ? find(*dns, "servers") : nullptr; list && list->is_array()) {
      for (const Json &server : *list)
        servers.insert(text(find(server, "tag"), ""));
      for (const Json &server : *list) {
        const std::string name = "dns/" + text(find(server, "type"), "legacy") + "[" + text(find(server, "tag"), "") + "]";
        if (const Json *detour = find(server, "detour"); detour && !text(detour, "").empty()) {
          const auto target = outbounds.find(text(detour, ""));
          if (target == outbounds.end()) startFails("initialize " + name + ": outbound detour not found: " + text(detour, ""));
          if (isEmptyDirect(*target->second)) startFails("initialize " + name + ": detour to an empty direct outbound makes no sense");
        }
        for (const char *resolver : {"domain_resolver", "address_resolver"}) {
          const Json *value = find(server, resolver);
          const std::string named = value && value->is_object() ? text(find(*value, "server"), "") : text(value, "");
          if (!named.empty() && !servers.count(named)) startFails("initialize " + name + ": " + resolver + " not found: " + named);
        }
      }
    }
    if (dns) {
      if (const std::string final = text(find(*dns, "final"), ""); !final.empty() && !servers.count(final))
        startFails("initialize DNS router: default DNS server not found: " + final);
      ruleReferences(find(*dns, "rules"), "dns rule", ruleSets, servers, outbounds, "server");
    }
    if (route) {
      if (const std::string final = text(find(*route, "final"), ""); !final.empty() && !outbounds.count(final))
        startFails("initialize router: default outbound not found: " + final);
      ruleReferences(find(*route, "rules"), "route rule", ruleSets, servers, outbounds, "outbound");
    }
  }

  static bool isEmptyDirect(const Json &outbound)
  {
    if (text(find(outbound, "type"), "") != "direct") return false;
    for (const auto &field : outbound.items()) {
      if (field.key() != "type" && field.key() != "tag" && !field.value().is_null()) return false;
    }
    return true;
  }

  static void needOutbound(const std::map<std::string, const Json *> &outbounds, const Json &name, const std::string &failure)
  {
    if (name.is_null() || (name.is_string() && name.get<std::string>().empty())) return;
    if (!name.is_string() || !outbounds.count(name.get<std::string>()))
      startFails(failure + ": " + (name.is_string() ? name.get<std::string>() : name.dump()));
  }

  void ruleSet(const Json &set, const std::map<std::string, const Json *> &outbounds) const
  {
    const std::string tag = text(find(set, "tag"), "");
    const std::string type = text(find(set, "type"), "");
    const std::string format = text(find(set, "format"), "");
    const std::string prefix = "initialize rule-set[" + tag + "]: ";
    if (type == "local") {
      if (text(find(set, "path"), "").empty()) startFails(prefix + "missing path");
      if (format.empty()) startFails(prefix + "missing format");
    } else if (type == "remote") {
      const std::string url = text(find(set, "url"), "");
      if (url.empty()) startFails(prefix + "missing url");
      const auto endsWith = [&url](const std::string &end) {
        return url.size() >= end.size() && url.compare(url.size() - end.size(), end.size(), end) == 0;
      };
      if (format.empty() && !endsWith(".srs") && !endsWith(".json")) startFails(prefix + "missing format");
      if (const Json *detour = find(set, "download_detour")) needOutbound(outbounds, *detour, prefix + "download detour not found");
    }
    if (!format.empty() && format != "binary" && format != "source") startFails(prefix + "unknown rule-set format: " + format);
  }

  static void ruleReferences(const Json *rules, const std::string &kind, const std::set<std::string> &ruleSets,
                             const std::set<std::string> &servers, const std::map<std::string, const Json *> &outbounds, const char *target)
  {
    if (!rules || !rules->is_array()) return;
    for (std::size_t i = 0; i < rules->size(); ++i) {
      const Json &rule = (*rules)[i];
      const std::string name = "initialize " + kind + "[" + std::to_string(i) + "]: ";
      if (const Json *sets = find(rule, "rule_set")) {
        for (const Json &set : sets->is_array() ? *sets : Json::array({*sets})) {
          if (!ruleSets.count(text(&set, ""))) startFails(name + "rule-set not found: " + text(&set, set.dump()));
        }
      }
      if (const std::string named = text(find(rule, target), ""); !named.empty()) {
        const bool found = std::string(target) == "server" ? servers.count(named) > 0 : outbounds.count(named) > 0;
        if (!found) startFails(name + target + " not found: " + named);
      }
      ruleReferences(find(rule, "rules"), kind, ruleSets, servers, outbounds, target);
    }
  }

  const Json &_config;
  fs::path _file;
  fs::path _directory;
};

std::vector<std::string> problems(const Json &config, const fs::path &file, const fs::path &directory)
{
  std::vector<std::string> found;
  for (const char *name : {"ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS", "ENABLE_DEPRECATED_TUN_ADDRESS_X"}) {
    const char *value = std::getenv(name);
    if (!value || std::string(value) != "true") found.push_back(std::string("start service: environment: ") + name + " is not \"true\"");
  }
  try {
    Checker(config, file, directory).check();
  } catch (const Refusal &refusal) {
    found.push_back(refusal.line);
  }
  const Json *experimental = find(config, "experimental");
  if (const Json *clashApi = experimental ? find(*experimental, "clash_api") : nullptr) {
    const Json *controller = find(*clashApi, "external_controller");
    if (controller) {
      if (!isLoopback(text(controller)))
        found.push_back("start service: clash-api: external_controller " + controller->dump() + " is not on loopback");
      if (text(find(*clashApi, "secret")).empty()) found.push_back("start service: clash-api: external_controller without a secret");
    }
  }
  return found;
}

// Whether the core's info lines reach its standard error: not with its log off, written to a
// file, or at a level above info (the started line is an info line).
bool consoleShowsInfo(const Json &config)
{
  const Json *log = find(config, "log");
  if (!log || !log->is_object()) return true;
  if (const Json *disabled = find(*log, "disabled"); disabled && disabled->is_boolean() && disabled->get<bool>()) return false;
  if (const Json *output = find(*log, "output"); output && output->is_string() && !output->get<std::string>().empty()) return false;
  const std::string level = text(find(*log, "level"), "info");
  return level != "warn" && level != "error" && level != "fatal" && level != "panic";
}

void logStart(const Json &config, bool quiet)
{
  std::string lines;
  for (const char *section : {"inbounds", "outbounds"}) {
    const Json *list = find(config, section);
    if (!list || !list->is_array()) continue;
    for (const Json &entry : *list) {
      const std::string kind = section == std::string("inbounds") ? "inbound" : "outbound";
      lines += stamp("INFO") + kind + "/" + text(find(entry, "type"), "?") + "[" + text(find(entry, "tag"), "?") + "]: started\n";
    }
  }
  if (const Json *route = find(config, "route")) {
    const Json *ruleSets = find(*route, "rule_set");
    const Json *rules = find(*route, "rules");
    lines += stamp("INFO") + "router: " + std::to_string(rules && rules->is_array() ? rules->size() : 0) + " rules, " +
             std::to_string(ruleSets && ruleSets->is_array() ? ruleSets->size() : 0) + " rule sets\n";
  }
  // The core's own line once everything runs, with the time since the instance was made.
  if (!quiet) {
    char took[32];
    std::snprintf(took, sizeof took, "(%.2fs)", std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count());
    lines += stamp("INFO") + "sing-box started " + took + "\n";
  }
  write(stderr, lines);
}

// ---- Deprecation warnings --------------------------------------------------------------------
//
// The 1.12 core warns, once each and before anything else, of the forms 1.14 removes: DNS servers
// in the legacy form (an "address", no "type"), and two or more DNS servers without
// route.default_domain_resolver.
std::string deprecationWarnings(const Json &config)
{
  std::string lines;
  const Json *dns = find(config, "dns");
  const Json *servers = dns ? find(*dns, "servers") : nullptr;
  std::size_t count = 0;
  bool legacy = false;
  if (servers && servers->is_array()) {
    count = servers->size();
    for (const Json &server : *servers) legacy = legacy || (server.is_object() && !find(server, "type"));
  }
  if (legacy)
    lines += stamp("WARN") + "legacy DNS servers is deprecated in sing-box 1.12.0 and will be removed in sing-box 1.14.0, checkout "
                             "documentation for migration: https://sing-box.sagernet.org/migration/#migrate-to-new-dns-server-formats\n";
  const Json *route = find(config, "route");
  const Json *resolver = route ? find(*route, "default_domain_resolver") : nullptr;
  if (count >= 2 && (!resolver || resolver->is_null() || (resolver->is_string() && resolver->get<std::string>().empty())))
    lines += stamp("WARN") + "missing `route.default_domain_resolver` or `domain_resolver` in dial fields is deprecated in sing-box 1.12.0 "
                             "and will be removed in sing-box 1.14.0, checkout documentation for migration: "
                             "https://sing-box.sagernet.org/migration/#migrate-outbound-dns-rule-items-to-domain-resolver\n";
  return lines;
}

// ---- Remote rule sets --------------------------------------------------------------------------
//
// Like the core, a remote rule set is downloaded while the core starts, through its
// download_detour, and the start fails when it cannot be had, unless the cache file
// (experimental.cache_file, "cache.db" in the working folder by default) holds the same tag from
// an earlier download younger than its update_interval (24 h by default; an older copy is used
// when a new download fails, with an ERROR line). A server that accepts and never answers keeps
// the start waiting without a limit; after 10 s the core warns. The stand-in's cache file is a
// JSON object of its own: {"rule_sets": {"<tag>": {"updated_ms": N, "content": "<hex>"}}}.
//
// Switches: "direct_unreachable": true (a download through a "direct" outbound meets a network
// that blocks its host); "rule_set_stall_warn_ms" (the 10 s of the warning).

struct Cache
{
  fs::path path; // empty: no cache file
  Json content = Json::object();
};

long long nowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Cache openCache(const Json &config, const fs::path &directory)
{
  Cache cache;
  const Json *experimental = find(config, "experimental");
  const Json *file = experimental ? find(*experimental, "cache_file") : nullptr;
  const Json *enabled = file ? find(*file, "enabled") : nullptr;
  if (!enabled || !enabled->is_boolean() || !enabled->get<bool>()) return cache;
  cache.path = text(find(*file, "path"), "cache.db");
  if (cache.path.is_relative()) cache.path = directory / cache.path;
  std::ifstream in(cache.path, std::ios::binary);
  const Json read = in ? Json::parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), nullptr, false)
                       : Json();
  if (read.is_object()) cache.content = read;
  if (!cache.content.contains("rule_sets") || !cache.content["rule_sets"].is_object()) cache.content["rule_sets"] = Json::object();
  return cache;
}

void saveCache(const Cache &cache)
{
  if (cache.path.empty()) return;
  std::ofstream out(cache.path, std::ios::binary | std::ios::trunc);
  out << cache.content.dump();
}

std::string toHex(const std::string &bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// "24h", "2s", "90m": the interval in ms; 24 h when it cannot be read.
long long intervalMs(const std::string &interval)
{
  if (interval.empty()) return 24LL * 3600 * 1000;
  const long long n = std::atoll(interval.c_str());
  switch (interval.back()) {
  case 's':
    return interval.size() > 2 && interval[interval.size() - 2] == 'm' ? n : n * 1000;
  case 'm':
    return n * 60 * 1000;
  case 'h':
    return n * 3600 * 1000;
  case 'd':
    return n * 24 * 3600 * 1000;
  default:
    return 24LL * 3600 * 1000;
  }
}

// Downloads the remote rule sets; throws the core's refusal.
void initializeRemoteRuleSets(const Json &config, const fs::path &directory, const Json &switches)
{
  const Json *route = find(config, "route");
  const Json *sets = route ? find(*route, "rule_set") : nullptr;
  if (!sets || !sets->is_array()) return;
  Cache cache = openCache(config, directory);
  std::map<std::string, std::string> outboundTypes;
  if (const Json *outbounds = find(config, "outbounds"); outbounds && outbounds->is_array()) {
    for (const Json &outbound : *outbounds) outboundTypes[text(find(outbound, "tag"))] = text(find(outbound, "type"));
  }
  const long long stallWarnMs = switches.value("rule_set_stall_warn_ms", 10000LL);
  const auto began = std::chrono::steady_clock::now();
  bool warned = false;
  const auto keepWaiting = [&] {
    if (g_terminate) return false;
    if (!warned && std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(stallWarnMs)) {
      warned = true;
      write(stderr, stamp("WARN") + "router: initialize rule-set take too much time to finish!\n");
    }
    return true;
  };
  for (std::size_t i = 0; i < sets->size(); ++i) {
    const Json &set = (*sets)[i];
    if (text(find(set, "type")) != "remote") continue;
    const std::string tag = text(find(set, "tag"));
    const std::string url = text(find(set, "url"));
    const std::string prefix = "start service: initialize rule-set[" + std::to_string(i) + "]: initial rule-set: " + tag + ": ";
    const Json *cached = cache.path.empty() ? nullptr : find(cache.content["rule_sets"], tag.c_str());
    if (cached && nowMs() - cached->value("updated_ms", 0LL) < intervalMs(text(find(set, "update_interval")))) continue;

    // The download goes out through the detour (the first outbound without one).
    std::string detour = text(find(set, "download_detour"));
    if (detour.empty() && !outboundTypes.empty()) detour = find(config, "outbounds")->at(0).value("tag", "");
    const std::string detourType = outboundTypes.count(detour) ? outboundTypes[detour] : "direct";
    const bool blocked = switches.value("direct_unreachable", false) && detourType == "direct";
    const std::string host = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
    write(stderr, stamp("INFO") + "outbound/" + detourType + "[" + detour + "]: outbound connection to " + host.substr(0, host.find('/')) +
                      "\n");
    const HttpGetResult got = httpGet(url, blocked, keepWaiting);
    if (got.canceled) throw Refusal{"start service: context canceled"};
    std::string failure;
    if (!got.ok)
      failure = got.errorNamesUrl ? "Get \"" + url + "\": " + got.error : got.error;
    else if (const std::string error = ruleSetError(got.body); !error.empty())
      failure = error;
    if (!failure.empty()) {
      if (!cached) throw Refusal{prefix + failure};
      write(stderr, stamp("ERROR") + "router: fetch rule-set " + tag + ": " + failure + "\n");
      continue;
    }
    write(stderr, stamp("INFO") + "router: updated rule-set " + tag + "\n");
    if (!cache.path.empty()) {
      cache.content["rule_sets"][tag] = Json{{"updated_ms", nowMs()}, {"content", toHex(got.body)}};
      saveCache(cache);
    }
  }
}

// CAP_NET_ADMIN in the effective set, read as the kernel reports it.
bool hasNetAdmin()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> 12) & 1ULL; // CAP_NET_ADMIN
  }
  return false;
}

const Json *tunInbound(const Json &config)
{
  const Json *inbounds = find(config, "inbounds");
  if (!inbounds || !inbounds->is_array()) return nullptr;
  for (const Json &inbound : *inbounds) {
    if (text(find(inbound, "type")) == "tun") return &inbound;
  }
  return nullptr;
}

// The loopback port of an inbound that sets the system proxy; 0 when none does.
int systemProxyPort(const Json &config)
{
  const Json *inbounds = find(config, "inbounds");
  if (!inbounds || !inbounds->is_array()) return 0;
  for (const Json &inbound : *inbounds) {
    const Json *set = find(inbound, "set_system_proxy");
    const Json *port = find(inbound, "listen_port");
    if (set && set->is_boolean() && set->get<bool>() && port && port->is_number_integer()) return port->get<int>();
  }
  return 0;
}

#ifdef _WIN32
// Windows keeps the LAN proxy setting in the user's Internet Settings, which the real core sets
// through WinINet; reg.exe writes the same values.
void internetSetting(const std::string &value, const std::string &type, const std::string &data)
{
  const std::string command = "reg add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\" /v " + value +
                              " /t " + type + " /d \"" + data + "\" /f >nul";
  [[maybe_unused]] const int status = std::system(command.c_str());
}

void setSystemProxy(int port)
{
  internetSetting("ProxyServer", "REG_SZ", "127.0.0.1:" + std::to_string(port));
  internetSetting("ProxyEnable", "REG_DWORD", "1");
}

void clearSystemProxy()
{
  internetSetting("ProxyEnable", "REG_DWORD", "0");
}
#else
// Only desktops that name themselves keep a proxy setting there (Linux; the values are GVariant
// text, single-quoted, so double quotes keep them whole for the shell).
void gsettings(const std::vector<std::string> &args)
{
  if (!std::getenv("XDG_CURRENT_DESKTOP")) return;
  std::string command = "gsettings set";
  for (const std::string &arg : args)
    command += " \"" + arg + "\"";
  [[maybe_unused]] const int status = std::system(command.c_str());
}

void setSystemProxy(int port)
{
  const std::string p = std::to_string(port);
  for (const char *schema : {"org.gnome.system.proxy.http", "org.gnome.system.proxy.https", "org.gnome.system.proxy.socks"}) {
    gsettings({schema, "host", "'127.0.0.1'"});
    gsettings({schema, "port", p});
  }
  gsettings({"org.gnome.system.proxy", "mode", "'manual'"});
}

void clearSystemProxy()
{
  gsettings({"org.gnome.system.proxy", "mode", "'none'"});
}
#endif

// ---- The control interface -------------------------------------------------------------------
//
// Like the core, a configuration with experimental.clash_api.external_controller gets the clash
// API on that address, behind "Authorization: Bearer <secret>". The stand-in serves the two
// figures a client reads, made up but consistent: /traffic streams one JSON object a second,
// {"up":N,"down":N}, the bytes sent and received in that second (as the core's stream does, in
// HTTP/1.1 chunks, the first a second after the request), and /connections answers the totals
// since the start, {"downloadTotal":N,"uploadTotal":N,"connections":[]}. Each /traffic reader
// that comes and goes is logged on standard error ("clash-api: /traffic reader connected",
// "... left"), so that a test sees when a client reads and when it stops.
//
// Switch: "traffic_garbage": true sends two lines the client must refuse (not JSON, and a figure
// that is text) before the first good one.

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s)
{
  closesocket(s);
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket s)
{
  ::close(s);
}
#endif

// The made-up figures of second n (from 1): a steady download with a wave on it, a small upload.
long long upIn(long long n)
{
  return 12000 + (n * 7919) % 40000;
}
long long downIn(long long n)
{
  return 180000 + (n * 104729) % 900000;
}

bool sendAll(Socket s, const std::string &data)
{
  std::size_t sent = 0;
  while (sent < data.size()) {
#ifdef MSG_NOSIGNAL
    constexpr int flags = MSG_NOSIGNAL; // a reader that left is an error here, not a SIGPIPE
#else
    constexpr int flags = 0;
#endif
    const auto n = ::send(s, data.data() + sent, static_cast<int>(data.size() - sent), flags);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string chunk(const std::string &data)
{
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

std::string plainReply(const char *status, const std::string &body)
{
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

long long secondsSinceStart()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - g_start).count();
}

// One request on its own thread: the head read, the answer written; /traffic until the reader goes.
void serve(Socket s, std::string secret, bool garbage)
{
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
    const auto n = ::recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  const auto lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  std::string path = requestLine.substr(requestLine.find(' ') + 1);
  path = path.substr(0, path.find(' '));
  path = path.substr(0, path.find('?'));
  // Header names are case-insensitive; the value is the token after "Bearer ".
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::string token;
  if (const auto at = lower.find("\r\nauthorization: bearer "); at != std::string::npos) {
    const auto start = at + std::strlen("\r\nauthorization: bearer ");
    token = head.substr(start, head.find("\r\n", start) - start);
  }
  if (token != secret) {
    sendAll(s, plainReply("401 Unauthorized", "{\"message\":\"Unauthorized\"}"));
  } else if (requestLine.rfind("GET ", 0) != 0) {
    sendAll(s, plainReply("405 Method Not Allowed", "{\"message\":\"Method Not Allowed\"}"));
  } else if (path == "/connections") {
    long long up = 0;
    long long down = 0;
    for (long long n = 1; n <= secondsSinceStart(); ++n) {
      up += upIn(n);
      down += downIn(n);
    }
    sendAll(s, plainReply("200 OK", "{\"downloadTotal\":" + std::to_string(down) + ",\"uploadTotal\":" + std::to_string(up) +
                                        ",\"connections\":[],\"memory\":0}"));
  } else if (path == "/traffic") {
    write(stderr, stamp("INFO") + "clash-api: /traffic reader connected\n");
    bool open = sendAll(s, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    if (open && garbage) open = sendAll(s, chunk("up 12 down 34\n")) && sendAll(s, chunk("{\"up\":\"lots\",\"down\":1}\n"));
    long long second = secondsSinceStart();
    while (open && !g_terminate) {
      ++second;
      std::this_thread::sleep_until(g_start + std::chrono::seconds(second));
      open = sendAll(s, chunk("{\"up\":" + std::to_string(upIn(second)) + ",\"down\":" + std::to_string(downIn(second)) + "}\n"));
    }
    write(stderr, stamp("INFO") + "clash-api: /traffic reader left\n");
  } else {
    sendAll(s, plainReply("404 Not Found", "{\"message\":\"Resource not found\"}"));
  }
  closeSocket(s);
}

// Listens on the controller's address; throws the core's fatal line when it cannot.
void startController(const std::string &controller, const std::string &secret, bool garbage)
{
#ifdef _WIN32
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
  const auto colon = controller.rfind(':');
  const std::string host = controller.substr(0, colon);
  const int port = std::atoi(controller.c_str() + colon + 1);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // only loopback addresses pass the check above
  const Socket listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&yes), sizeof yes);
  if (listener == kNoSocket || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
    throw Refusal{"start service: start clash api: listen tcp " + host + ":" + std::to_string(port) + ": bind: address already in use"};
  std::thread([listener, secret, garbage] {
    for (;;) {
      const Socket client = ::accept(listener, nullptr, nullptr);
      if (client == kNoSocket) return;
      std::thread(serve, client, secret, garbage).detach();
    }
  }).detach();
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto flag = std::find(args.begin(), args.end(), "--disable-color"); flag != args.end()) {
    g_colour = false;
    args.erase(flag);
  }
  if (args.size() != 5 || args[0] != "run" || args[1] != "-c" || args[3] != "-D") {
    write(stderr, stamp("FATAL") + "usage: velka_core run -c <configuration file> -D <working folder>\n");
    return 2;
  }
  const fs::path configPath = args[2];
  const fs::path directory = args[4];

  std::ifstream in(configPath, std::ios::binary);
  if (!in) {
    write(stderr, stamp("FATAL") + "read config at " + configPath.string() + ": cannot open the file\n");
    return 1;
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Json config = Json::parse(content, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    write(stderr, stamp("FATAL") + "decode config at " + configPath.string() + ": not a JSON object\n");
    return 1;
  }
  if (const std::string warnings = deprecationWarnings(config); !warnings.empty()) write(stderr, warnings);
  const std::vector<std::string> found = problems(config, configPath, directory);
  if (!found.empty()) {
    std::string lines;
    for (const std::string &problem : found)
      lines += stamp("FATAL") + problem + "\n";
    write(stderr, lines);
    return 1;
  }

  const Json *given = find(config, "stand_in");
  const Json switches = given && given->is_object() ? *given : Json::object();
  const bool ignoreSigterm = switches.value("ignore_sigterm", false);
  std::signal(SIGTERM, ignoreSigterm ? SIG_IGN : onTerminate);
#ifdef _WIN32
  // Windows asks a console program to end with Ctrl+Break, which its C runtime raises as SIGBREAK.
  std::signal(SIGBREAK, ignoreSigterm ? SIG_IGN : onTerminate);
#endif

  try {
    initializeRemoteRuleSets(config, directory, switches);
  } catch (const Refusal &refusal) {
    write(stderr, stamp("FATAL") + refusal.line + "\n");
    return 1;
  }
  if (switches.value("need_capability", false) && tunInbound(config) && !hasNetAdmin()) {
    write(stderr, stamp("FATAL") + "start service: start inbound/tun[" + text(find(*tunInbound(config), "tag"), "") +
                      "]: configure tun interface: operation not permitted\n");
    return 1;
  }
  if (const std::string failure = text(find(switches, "start_failure")); !failure.empty()) {
    const std::string line = stamp("FATAL") + "start service: " + failure + "\n";
    const auto split = std::min<std::size_t>(switches.value("start_failure_split_at", line.size()), line.size());
    write(stderr, line.substr(0, split));
    if (split < line.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      write(stderr, line.substr(split));
    }
    return 1;
  }
  if (const Json *experimental = find(config, "experimental")) {
    if (const Json *clashApi = find(*experimental, "clash_api")) {
      if (const std::string controller = text(find(*clashApi, "external_controller")); !controller.empty()) {
        try {
          startController(controller, text(find(*clashApi, "secret")), switches.value("traffic_garbage", false));
        } catch (const Refusal &refusal) {
          write(stderr, stamp("FATAL") + refusal.line + "\n");
          return 1;
        }
      }
    }
  }
  const int proxyPort = systemProxyPort(config);
  if (proxyPort) setSystemProxy(proxyPort);

  logStart(config, switches.value("quiet_start", false) || !consoleShowsInfo(config));
  // The folder it was started in: a program's DLLs are looked for there on Windows.
  if (switches.value("report_cwd", false)) write(stderr, stamp("INFO") + "working folder: " + fs::current_path().string() + "\n");
  if (const std::string out = text(find(switches, "stdout")); !out.empty()) {
    const auto split = std::min<std::size_t>(switches.value("stdout_split_at", out.size()), out.size());
    write(stdout, out.substr(0, split));
    if (split < out.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      write(stdout, out.substr(split));
    }
  }
  if (const Json *connections = find(switches, "connections"); connections && connections->is_array()) {
    int id = 1000;
    for (const Json &destination : *connections) {
      write(stderr, stamp("INFO") + "[" + std::to_string(++id) + " 0ms] inbound/mixed[mixed-in]: inbound connection to " +
                        text(&destination, "?") + "\n");
    }
  }
  const long long stderrAfter = switches.value("stderr_after_ms", -1LL);
  std::string lateStderr;
  if (const std::string err = text(find(switches, "stderr")); !err.empty()) {
    if (stderrAfter >= 0)
      lateStderr = err;
    else
      write(stderr, err);
  }

  const long long exitAfter = switches.value("exit_after_ms", -1LL);
  const auto deadline = g_start + std::chrono::milliseconds(exitAfter);
  while (!g_terminate) {
    if (!lateStderr.empty() && std::chrono::steady_clock::now() >= g_start + std::chrono::milliseconds(stderrAfter))
      write(stderr, std::exchange(lateStderr, std::string()));
    if (exitAfter >= 0 && std::chrono::steady_clock::now() >= deadline) {
      if (proxyPort) clearSystemProxy();
      write(stderr, stamp("INFO") + "velka_core ended by itself\n");
      return switches.value("exit_code", 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Taking the routes and the tunnel device down takes the core a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(switches.value("sigterm_delay_ms", 0LL)));
  if (proxyPort) clearSystemProxy();
  write(stderr, stamp("INFO") + "velka_core stopped\n");
  return 0;
}
