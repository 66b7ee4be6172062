// Each measured operation beside its floor, measured in the same run:
//   handleConfig on a 1 MiB configuration (migration and smart-mode preparation; no
//   "experimental", so no port probe)           vs nlohmann's bare parse and two-space dump of the same text
//   one _addLog on a full buffer of 2,000 entries vs building the same entry text alone

#include <QCoreApplication>
#include <QDateTime>

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/core_config.h"
#include "core/core_log_buffer.h"

namespace {

// Builds a synthetic configuration from numbered parts and gives the same text to both
// configuration benchmarks, so the gap between them shows how far handleConfig lies above a bare
// parse and dump. The two log benchmarks share one line of text in the same way. The benchmarks
// register themselves before main starts, and main then runs those the command line selects.
std::string numbered(const char *prefix, long long i, const char *suffix = "")
{
  std::string text(prefix);
  text += std::to_string(i);
  text += suffix;
  return text;
}

// The tag must match the names that configuration() lists in its two groups. The remainder by 250
// keeps the last octet between 0 and 249, so node 251 shares its address with node 1. Adding i to
// 100000000000 keeps the number 12 digits long, which fills the last group of the UUID.
Json outbound(int i)
{
  return Json::object(
      {{"type", "vless"},
       {"tag", numbered("node-", i)},
       {"server", numbered("203.0.113.", i % 250)},
       {"server_port", 443},
       {"uuid", numbered("6f1c2b9e-0d5a-4c3e-9b7f-", 100000000000LL + i)},
       {"flow", "xtls-rprx-vision"},
       {"tls",
        {{"enabled", true}, {"server_name", numbered("n", i, ".example.com")}, {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}}}}});
}

Json rule(int i)
{
  Json domains = Json::array();
  // Ten numbers are set aside for a rule and six are used, so no two rules share a domain: rule 7
  // takes site70 to site75.
  for (int d = 0; d < 6; ++d)
    domains.push_back(numbered("site", i * 10 + d, ".example.org"));
  // Tested before the multiples of 10, which include the multiples of 50. Over 4,700 rules this
  // gives 94 for DNS, 376 for block, 2,820 for Proxy and 1,410 for direct.
  if (i % 50 == 0) return Json::object({{"protocol", "dns"}, {"outbound", "dns-out"}});
  if (i % 10 == 0) return Json::object({{"domain_suffix", domains}, {"outbound", "block"}});
  return Json::object({{"domain_suffix", domains}, {"outbound", i % 3 ? "Proxy" : "direct"}});
}

// About 1 MiB: 700 outbounds, 4,700 rules, the special outbounds, legacy inbounds and DNS servers.
const QByteArray &configuration()
{
  // Built on the first call and kept. Both benchmarks make their call above the loop, so the
  // building is not timed.
  static const QByteArray text = [] {
    Json outbounds = Json::array();
    Json members = Json::array({"Auto", "block"});
    for (int i = 0; i < 700; ++i) {
      outbounds.push_back(outbound(i));
      members.push_back(numbered("node-", i));
    }
    outbounds.push_back(Json::object({{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", members}}));
    outbounds.push_back(Json::object({{"type", "urltest"}, {"tag", "Auto"}, {"outbounds", members}}));
    outbounds.push_back(Json::object({{"type", "direct"}, {"tag", "direct"}}));
    outbounds.push_back(Json::object({{"type", "dns"}, {"tag", "dns-out"}}));
    outbounds.push_back(Json::object({{"type", "block"}, {"tag", "block"}}));
    Json rules = Json::array();
    for (int i = 0; i < 4700; ++i)
      rules.push_back(rule(i));
    Json ruleSets = Json::array();
    for (int i = 0; i < 40; ++i) {
      ruleSets.push_back(Json::object({{"tag", numbered("set-", i)},
                                       {"type", "remote"},
                                       {"format", "binary"},
                                       {"url", numbered("https://rules.example.com/set-", i, ".srs")}}));
    }
    Json servers = Json::array();
    for (int i = 0; i < 20; ++i) {
      // Odd servers detour through Proxy. Even ones name "gone", a tag that no outbound here
      // carries, so the input holds both a detour that resolves and one that does not.
      servers.push_back(Json::object({{"tag", numbered("dns-", i)},
                                      {"type", "https"},
                                      {"server", "1.1.1.1"},
                                      {"strategy", "ipv4_only"},
                                      {"address_resolver", "local"},
                                      {"detour", i % 2 ? "Proxy" : "gone"}}));
    }
    const Json config = Json::object(
        {{"log", {{"level", "info"}}},
         {"dns", {{"servers", servers}, {"final", "dns-0"}}},
         {"inbounds", Json::array({Json::object({{"type", "tun"},
                                                 {"tag", "tun-in"},
                                                 {"inet4_address", "172.19.0.1/30"},
                                                 {"inet6_address", Json::array({"fdfe:dcba:9876::1/126"})},
                                                 {"auto_route", true},
                                                 {"sniff", true}}),
                                   Json::object({{"type", "mixed"}, {"tag", "mixed-in"}, {"listen_port", 2080}, {"sniff", true}})})},
         {"outbounds", outbounds},
         {"route", {{"rule_set", ruleSets}, {"rules", rules}, {"final", "Proxy"}}}});
    return QByteArray::fromStdString(config.dump());
  }();
  return text;
}

void BM_HandleConfig(benchmark::State &state)
{
  const QByteArray &text = configuration();
  // Smart mode, the heavier one.
  const CoreConfig::Options options{.isGlobal = false, .ruleSetFolder = QStringLiteral("/tmp/rule-sets")};
  for (auto _ : state) {
    QByteArray prepared = CoreConfig::handleConfig(text, options);
    benchmark::DoNotOptimize(prepared);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_HandleConfig_Floor_ParseDump(benchmark::State &state)
{
  const QByteArray &text = configuration();
  for (auto _ : state) {
    std::string dumped = Json::parse(text.cbegin(), text.cend()).dump(2);
    benchmark::DoNotOptimize(dumped);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

const QString kLine = QStringLiteral("[STDOUT] INFO[0042] outbound/vless[node-17]: outbound connection to 203.0.113.17:443\n");

void BM_AddLogFullBuffer(benchmark::State &state)
{
  CoreLogBuffer log;
  // Brings the log to the 2,000 entries of a full buffer first, so that the timed adds do not
  // start on an empty one.
  for (int i = 0; i < 2000; ++i)
    log.add(kLine);
  for (auto _ : state)
    log.add(kLine);
}

void BM_AddLogFullBuffer_Floor_EntryOnly(benchmark::State &state)
{
  for (auto _ : state) {
    // The clock is read and formatted on every pass, since an entry carries its own time. The
    // stamp puts 22 characters before the line: a bracket, 19 for the date and time, then a
    // bracket and a space.
    QString entry =
        QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("] ") + kLine;
    benchmark::DoNotOptimize(entry);
  }
}

} // namespace

BENCHMARK(BM_HandleConfig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleConfig_Floor_ParseDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddLogFullBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddLogFullBuffer_Floor_EntryOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  // Takes out the benchmark options it knows and lowers argc to match. The application object
  // keeps a reference to argc, so argc has to outlive it, as main's own parameter does.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
