// A stand-in for the core executable, for development and tests. It accepts the core's command
// line ("run", "-c", the configuration file, "-D", the working folder) and environment, checks
// the configuration the way the client must prepare it, logs like the core, and runs until
// SIGTERM. What it finds wrong goes to standard error, and it exits with status 1.
//
// Test switches, in the configuration's "stand_in" object:
//   "stdout", "stderr"   text written once to that stream after the start lines
//   "stdout_split_at"    write "stdout" in two pieces, split at this byte, 100 ms apart
//   "exit_after_ms"      end by itself after that many milliseconds, with "exit_code" (default 0)
//   "ignore_sigterm"     true: keep running on SIGTERM (only SIGKILL ends it)

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int)
{
  g_terminate = 1;
}

std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

// "INFO[0003] ": the level and the seconds since the start, as the core writes them.
std::string stamp(const char *level)
{
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - g_start).count();
  char text[32];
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

bool startsWithMagic(const fs::path &file)
{
  std::ifstream in(file, std::ios::binary);
  char magic[3] = {};
  return in.read(magic, 3) && magic[0] == 'S' && magic[1] == 'R' && magic[2] == 'S';
}

std::vector<std::string> problems(const Json &config, const fs::path &directory)
{
  std::vector<std::string> found;
  for (const char *name : {"ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS", "ENABLE_DEPRECATED_TUN_ADDRESS_X"}) {
    const char *value = std::getenv(name);
    if (!value || std::string(value) != "true") found.push_back(std::string("environment: ") + name + " is not \"true\"");
  }
  if (const Json *route = find(config, "route")) {
    if (const Json *ruleSets = find(*route, "rule_set"); ruleSets && ruleSets->is_array()) {
      for (const Json &ruleSet : *ruleSets) {
        if (text(find(ruleSet, "type")) != "local") continue;
        fs::path path = text(find(ruleSet, "path"));
        if (path.is_relative()) path = directory / path;
        std::error_code error;
        if (!fs::is_regular_file(path, error))
          found.push_back("rule-set[" + text(find(ruleSet, "tag")) + "]: missing file " + path.string());
        else if (!startsWithMagic(path))
          found.push_back("rule-set[" + text(find(ruleSet, "tag")) + "]: not a binary rule set: " + path.string());
      }
    }
  }
  const Json *experimental = find(config, "experimental");
  if (const Json *clashApi = experimental ? find(*experimental, "clash_api") : nullptr) {
    const Json *controller = find(*clashApi, "external_controller");
    if (controller) {
      if (!isLoopback(text(controller))) found.push_back("clash-api: external_controller " + controller->dump() + " is not on loopback");
      if (text(find(*clashApi, "secret")).empty()) found.push_back("clash-api: external_controller without a secret");
    }
  }
  return found;
}

void logStart(const Json &config)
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
  lines += stamp("INFO") + "velka_core started\n";
  write(stdout, lines);
}

} // namespace

int main(int argc, char **argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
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
  const std::vector<std::string> found = problems(config, directory);
  if (!found.empty()) {
    std::string lines;
    for (const std::string &problem : found)
      lines += stamp("FATAL") + "start service: " + problem + "\n";
    write(stderr, lines);
    return 1;
  }

  const Json *given = find(config, "stand_in");
  const Json switches = given && given->is_object() ? *given : Json::object();
  std::signal(SIGTERM, switches.value("ignore_sigterm", false) ? SIG_IGN : onTerminate);

  logStart(config);
  if (const std::string out = text(find(switches, "stdout")); !out.empty()) {
    const auto split = std::min<std::size_t>(switches.value("stdout_split_at", out.size()), out.size());
    write(stdout, out.substr(0, split));
    if (split < out.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      write(stdout, out.substr(split));
    }
  }
  if (const std::string err = text(find(switches, "stderr")); !err.empty()) write(stderr, err);

  const long long exitAfter = switches.value("exit_after_ms", -1LL);
  const auto deadline = g_start + std::chrono::milliseconds(exitAfter);
  while (!g_terminate) {
    if (exitAfter >= 0 && std::chrono::steady_clock::now() >= deadline) {
      write(stdout, stamp("INFO") + "velka_core ended by itself\n");
      return switches.value("exit_code", 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  write(stdout, stamp("INFO") + "velka_core stopped\n");
  return 0;
}
