/*
 * Turns a line's configuration text into the text the core is started with, and reads or trims
 * such a text afterwards. handleConfig bounds the nesting, parses, lets prepare edit the tree in a
 * fixed order and writes it out again. The functions after it share no state: each parses the text
 * it is given, and a text that is not a configuration gives an empty answer or comes back
 * unchanged. Only the rule-set copying leaves the calling thread.
 */
#include "core/core_config.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QThreadPool>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/type_error.h"
#include "core/singbox_compat.h"
#include "platform/core_log.h"
#include "json/json_depth.h"

namespace {

// Both ends are tried, which makes 101 ports. getAvailablePortInRange spells the range out in its
// error text, so that text has to change with these.
constexpr int kFirstControllerPort = 9090;
constexpr int kLastControllerPort = 9190;

// The path is a bare file name, "geoip-cn" giving "geoip-cn.srs": copyRuleSets uses it in both
// folders, and prepare joins it to the rule-set folder.
Json ruleSet(const char *name)
{
  return Json::object({{"tag", name}, {"type", "local"}, {"format", "binary"}, {"path", std::string(name) + ".srs"}});
}

// Copies on a worker thread; yields the failure, or an empty text.
QFuture<QString> copyFile(const QString &from, const QString &to)
{
  // A QPromise can be moved but not copied; the shared pointer makes the lambda copyable and keeps
  // the promise alive until the worker is done with it.
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, from, to] {
    QString error;
    QFile source(from);
    QSaveFile target(to);
    // The second condition stops at its first failure. QSaveFile writes to a temporary file and
    // puts it in place at commit(), so a copy that fails before that leaves the old target as it
    // was.
    if (!source.open(QIODevice::ReadOnly))
      error = from + QStringLiteral(": ") + source.errorString();
    else if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
      error = to + QStringLiteral(": ") + target.errorString();
    // The result has to go in before finish(): a finished promise takes no more results.
    promise->addResult(error);
    promise->finish();
  });
  return future;
}

std::string randomSecret()
{
  // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words, and 32 hex digits in the end. The
  // size must stay a multiple of 4, or the last bytes would be left uninitialised.
  QByteArray bytes(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
  return bytes.toHex().toStdString();
}

// The client knows that the core has started from its started line ("sing-box started (0.11s)")
// on standard error. The core prints it at the info level, on its console, unless its log is off:
// a line whose log would hide it gets the console at the info level. (A fatal line of a failed
// start reaches standard error whatever the log says.)
void keepStartedLine(Json &config)
{
  const auto log = config.find("log");
  if (log == config.end() || !log->is_object()) return;
  if (const auto disabled = log->find("disabled"); disabled != log->end() && disabled->is_boolean() && disabled->get<bool>())
    log->erase("disabled");
  if (log->contains("output")) log->erase("output");
  // Only the levels that hide info lines are listed: "warn" becomes "info", while "debug" and
  // "trace" stay, as they let the line through.
  static const char *const above[] = {"warn", "error", "fatal", "panic"};
  if (const auto level = log->find("level"); level != log->end() && level->is_string() &&
                                             std::find(std::begin(above), std::end(above), level->get<std::string>()) != std::end(above))
    *level = "info";
}

// The core downloads a remote rule set while it starts, and does not start when it cannot. Its
// host may be out of reach from this network (that is why there is a tunnel): the download goes
// through the outbound that the route's final uses (the first outbound without a final), and the
// cache file keeps what came, so that the next start needs no download.
void fetchRemoteRuleSetsThroughTheLine(Json &config)
{
  // Needs a route that is an object, which prepare has checked; operator[] would otherwise add a
  // null one.
  Json &route = config["route"];
  const auto sets = route.find("rule_set");
  if (sets == route.end() || !sets->is_array()) return;
  // Only outbounds with a text tag count, as a detour names its outbound by tag. With the tags
  // "proxy" and "direct", a final of "direct" gives "direct"; a final that names no outbound, or
  // none at all, gives "proxy".
  std::vector<std::string> tags;
  if (const auto outbounds = config.find("outbounds"); outbounds != config.end() && outbounds->is_array()) {
    for (const Json &outbound : *outbounds) {
      if (outbound.is_object() && outbound.contains("tag") && outbound["tag"].is_string())
        tags.push_back(outbound["tag"].get<std::string>());
    }
  }
  std::string detour;
  if (const auto final = route.find("final");
      final != route.end() && final->is_string() && std::find(tags.begin(), tags.end(), final->get<std::string>()) != tags.end())
    detour = final->get<std::string>();
  else if (!tags.empty())
    detour = tags.front();
  bool anyRemote = false;
  for (Json &set : *sets) {
    if (!set.is_object() || !set.contains("type") || set["type"] != "remote") continue;
    anyRemote = true;
    // With no tagged outbound there is nothing to name, so a detour that came with the line goes
    // as well.
    if (detour.empty())
      set.erase("download_detour");
    else
      set["download_detour"] = detour;
  }
  if (!anyRemote) return;
  // (The route is not touched after this: a key added to the configuration moves its members.)
  Json &experimental = config["experimental"];
  // operator[] has just added a null member if there was none. This matters for a line without
  // experimental: prepare sets the cache file only in one that exists.
  if (experimental.is_null()) experimental = Json::object();
  if (!experimental.is_object()) return;
  if (!experimental.contains("cache_file") || !experimental["cache_file"].is_object())
    experimental["cache_file"] = Json::object({{"enabled", true}});
}

// Takes the tags out of the rules' "rule_set" lists; a rule left naming none goes, and a logical
// rule left with no sub-rule.
void dropRuleSetsFromRules(Json &rules, const std::vector<std::string> &tags)
{
  if (!rules.is_array()) return;
  Json kept = Json::array();
  for (Json &rule : rules) {
    if (rule.is_object()) {
      if (const auto named = rule.find("rule_set"); named != rule.end()) {
        // A rule may name one set as a plain text; it is handled as a list of one.
        Json list = named->is_array() ? *named : Json::array({*named});
        Json remaining = Json::array();
        for (Json &tag : list) {
          if (!tag.is_string() || std::find(tags.begin(), tags.end(), tag.get<std::string>()) == tags.end()) remaining.push_back(tag);
        }
        // A rule that loses its last set goes even if it holds other conditions, as it would then
        // match on those alone. One that came with an empty list stays. Without "ads", ["ads",
        // "geoip-cn"] becomes ["geoip-cn"], and a rule naming just "ads" is dropped.
        if (remaining.empty() && !list.empty()) continue;
        // Written back only when something was taken out, so an untouched single name keeps its
        // plain form.
        if (remaining.size() != list.size()) *named = std::move(remaining);
      }
      // Sub-rules are trimmed by the same function, at any depth. A list that was empty from the
      // start does not remove its rule.
      if (const auto sub = rule.find("rules"); sub != rule.end() && sub->is_array()) {
        const bool had = !sub->empty();
        dropRuleSetsFromRules(*sub, tags);
        if (had && sub->empty()) continue;
      }
    }
    kept.push_back(std::move(rule));
  }
  rules = std::move(kept);
}

Json prepare(Json config, const CoreConfig::Options &options)
{
  if (!config.is_object()) throw TypeError("the configuration is not a JSON object");
  // Goes first, because the detour for remote rule sets is picked from the outbounds this leaves.
  SingboxCompat::migrateLegacySpecialOutbounds(config);

  if (const auto experimental = config.find("experimental"); experimental != config.end() && !experimental->is_null()) {
    // The cache_file is replaced whole: other settings the line gave there do not survive.
    if (!experimental->is_object()) throw TypeError("the configuration's experimental is not an object");
    (*experimental)["cache_file"] = Json::object({{"enabled", true}});
    // Probed as soon as experimental is an object, so a full range fails the preparation even if
    // no controller follows. An empty portProbe falls back to the built-in search.
    const int port = options.portProbe ? options.portProbe() : CoreConfig::getAvailablePortInRange();
    if (const auto clashApi = experimental->find("clash_api"); clashApi != experimental->end() && !clashApi->is_null()) {
      if (!clashApi->is_object()) throw TypeError("the configuration's experimental.clash_api is not an object");
      // A controller that is absent or null stays off, and then no secret is written either.
      // Otherwise the line's own address is discarded, port included.
      if (const auto controller = clashApi->find("external_controller"); controller != clashApi->end() && !controller->is_null()) {
        // The controller steers the tunnel: it listens on this computer only, behind a secret of
        // this run's own. A secret that came with the line would be the same for every user, on
        // a port any local program can guess.
        *controller = "127.0.0.1:" + std::to_string(port);
        (*clashApi)["secret"] = randomSecret();
      }
    }
  }

  // The steps below index route and append to route.rules without looking again, so both checks
  // have to come before them.
  if (const auto route = config.find("route"); route == config.end() || !route->is_object())
    throw TypeError("the configuration's route is not an object");
  if (!config["route"].contains("rules") || !config["route"]["rules"].is_array())
    throw TypeError("the configuration's route.rules is not a list");
  keepStartedLine(config);
  fetchRemoteRuleSetsThroughTheLine(config);
  // Looked up only now: the step above may have added experimental, and an iterator taken earlier
  // would no longer hold.
  const auto route = config.find("route");

  // Smart mode adds its rule at the end of the list, after the line's own rules. The rule sends
  // the local sets to the outbound tagged "direct", so the configuration must hold one with that
  // tag.
  if (!options.isGlobal) {
    Json localTags = Json::array();
    Json ruleSets = Json::array();
    for (Json definition : CoreConfig::localRuleSets()) {
      localTags.push_back(definition["tag"]);
      const QString path = QString::fromStdString(definition["path"].get<std::string>());
      definition["path"] = QDir::toNativeSeparators(QDir(options.ruleSetFolder).filePath(path)).toStdString();
      ruleSets.push_back(std::move(definition));
    }
    // The shipped sets replace the line's sets of the same tag, so no tag is defined twice through
    // them. A line with "geoip-cn" and "ads" ends with geoip-private, geoip-cn, geosite-cn and
    // ads, the geoip-cn being the local one.
    if (const auto serviceSets = route->find("rule_set"); serviceSets != route->end() && serviceSets->is_array()) {
      for (Json &set : *serviceSets) {
        if (!set.is_object()) continue;
        const auto tag = set.find("tag");
        const bool local = tag != set.end() && std::find(localTags.begin(), localTags.end(), *tag) != localTags.end();
        if (!local) ruleSets.push_back(std::move(set));
      }
    }
    (*route)["rules"].push_back(Json::object({{"rule_set", localTags}, {"outbound", "direct"}}));
    (*route)["rule_set"] = std::move(ruleSets);
  }
  return config;
}

} // namespace

// CoreConfigCheck lists the same three tags by itself and refuses other local sets: a new one has
// to be added in both places.
Json CoreConfig::localRuleSets()
{
  return Json::array({ruleSet("geoip-private"), ruleSet("geoip-cn"), ruleSet("geosite-cn")});
}

// The folders are taken by value because the coroutine is suspended at each copy, and a reference
// could outlive the caller's string.
QCoro::Task<> CoreConfig::copyRuleSets(QString assetsFolder, QString folder)
{
  QStringList files;
  for (const Json &definition : localRuleSets())
    files << QString::fromStdString(definition["path"].get<std::string>());
  QDir().mkpath(folder);
  for (const QString &file : files) {
    // One file after the other, up to the first failure: if geoip-cn.srs fails, geoip-private.srs
    // has already been replaced and geosite-cn.srs is not tried.
    const QString error = co_await copyFile(QDir(assetsFolder).filePath(file), QDir(folder).filePath(file));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  }
}

QByteArray CoreConfig::handleConfig(const QByteArray &text, const Options &options)
{
  // Measured on the raw text, before a tree exists: writing the tree out recurses once per level.
  if (JsonDepth::nestsDeeperThan(text.constData(), std::size_t(text.size())))
    throw TypeError("the line configuration nests deeper than the client reads");
  // The parser's error is a std::exception too, so its handler has to stand first; the general one
  // logs what(), with the quoted text in it.
  try {
    Json config = Json::parse(text.cbegin(), text.cend());
    return QByteArray::fromStdString(prepare(std::move(config), options).dump(2));
  } catch (const Json::parse_error &e) {
    // The parser's message quotes the text around the fault, which may hold the line's credentials.
    qCWarning(lcCore) << "the line configuration cannot be prepared: not JSON, at byte" << e.byte;
    throw;
  } catch (const std::exception &e) {
    // The texts that prepare throws itself are fixed and quote nothing of the line; a new one has
    // to keep to that, as it is logged here.
    qCWarning(lcCore) << "the line configuration cannot be prepared:" << e.what();
    throw;
  }
}

int CoreConfig::getAvailablePortInRange()
{
  for (int port = kFirstControllerPort; port <= kLastControllerPort; ++port) {
    QTcpServer probe;
    // A port in use makes listen() fail and the next one is tried: with 9090 taken the answer is
    // 9091. The port is released again so that the core can bind it.
    if (probe.listen(QHostAddress::AnyIPv4, quint16(port))) {
      probe.close();
      return port;
    }
  }
  throw std::runtime_error("No available port found in the range 9090-9190");
}

std::optional<CoreConfig::Controller> CoreConfig::controller(const QByteArray &configuration)
{
  // With exceptions off, a text that is not JSON gives a discarded value, which is no object and
  // ends in the next line.
  const Json config = Json::parse(configuration.cbegin(), configuration.cend(), nullptr, false);
  if (!config.is_object()) return std::nullopt;
  const auto experimental = config.find("experimental");
  if (experimental == config.end() || !experimental->is_object()) return std::nullopt;
  const auto clashApi = experimental->find("clash_api");
  if (clashApi == experimental->end() || !clashApi->is_object()) return std::nullopt;
  const auto address = clashApi->find("external_controller");
  const auto secret = clashApi->find("secret");
  if (address == clashApi->end() || !address->is_string() || address->get<std::string>().empty()) return std::nullopt;
  const QString text = QString::fromStdString(address->get<std::string>());
  // handleConfig puts it on 127.0.0.1; anything else is not read.
  if (!text.startsWith(QLatin1String("127.0.0.1:"))) return std::nullopt;
  return Controller{text,
                    secret != clashApi->end() && secret->is_string() ? QString::fromStdString(secret->get<std::string>()) : QString()};
}

QStringList CoreConfig::remoteRuleSets(const QByteArray &configuration)
{
  QStringList tags;
  const Json config = Json::parse(configuration.cbegin(), configuration.cend(), nullptr, false);
  // operator[] on a constant object must not be used for a missing key, so each access follows a
  // contains().
  if (!config.is_object() || !config.contains("route") || !config["route"].is_object()) return tags;
  const Json &route = config["route"];
  if (!route.contains("rule_set") || !route["rule_set"].is_array()) return tags;
  for (const Json &set : route["rule_set"]) {
    if (set.is_object() && set.value("type", Json()) == "remote" && set.contains("tag") && set["tag"].is_string())
      tags << QString::fromStdString(set["tag"].get<std::string>());
  }
  return tags;
}

QByteArray CoreConfig::withoutRuleSets(const QByteArray &configuration, const QStringList &tags)
{
  Json config = Json::parse(configuration.cbegin(), configuration.cend(), nullptr, false);
  if (!config.is_object()) return configuration;
  std::vector<std::string> names;
  for (const QString &tag : tags)
    names.push_back(tag.toStdString());
  // The definitions and the rules have to be trimmed together, or a rule would name a set that is
  // no longer defined.
  if (config.contains("route") && config["route"].is_object()) {
    Json &route = config["route"];
    if (route.contains("rule_set") && route["rule_set"].is_array()) {
      Json kept = Json::array();
      for (Json &set : route["rule_set"]) {
        const bool dropped = set.is_object() && set.contains("tag") && set["tag"].is_string() &&
                             std::find(names.begin(), names.end(), set["tag"].get<std::string>()) != names.end();
        if (!dropped) kept.push_back(std::move(set));
      }
      route["rule_set"] = std::move(kept);
    }
    if (route.contains("rules")) dropRuleSetsFromRules(route["rules"], names);
  }
  // DNS rules name the same sets, defined under route, and are trimmed in the same way.
  if (config.contains("dns") && config["dns"].is_object() && config["dns"].contains("rules"))
    dropRuleSetsFromRules(config["dns"]["rules"], names);
  return QByteArray::fromStdString(config.dump(2));
}

QString CoreConfig::failedRemoteRuleSet(const QString &fatalMessage)
{
  // The tag is what stands between "initial rule-set: " and the next colon, in the form
  // withoutRuleSets takes. A tag that holds a colon itself gives no match, and so an empty text.
  static const QRegularExpression failed(QStringLiteral("initialize rule-set\\[\\d+\\]: initial rule-set: ([^:]+): "));
  const QRegularExpressionMatch match = failed.match(fatalMessage);
  return match.hasMatch() ? match.captured(1) : QString();
}

int CoreConfig::systemProxyPort(const QByteArray &configuration)
{
  if (JsonDepth::nestsDeeperThan(configuration.constData(), std::size_t(configuration.size()))) return 0;
  const Json config = Json::parse(configuration.constBegin(), configuration.constEnd(), nullptr, false);
  const auto inbounds = config.is_object() ? config.find("inbounds") : config.end();
  if (!config.is_object() || inbounds == config.end() || !inbounds->is_array()) return 0;
  // Both members have to fit: an inbound with the switch on but no whole-number port is passed
  // over, and the search goes on to the next.
  for (const Json &inbound : *inbounds) {
    if (!inbound.is_object()) continue;
    const auto set = inbound.find("set_system_proxy");
    const auto port = inbound.find("listen_port");
    if (set != inbound.end() && set->is_boolean() && set->get<bool>() && port != inbound.end() && port->is_number_integer())
      return port->get<int>();
  }
  return 0;
}

QByteArray CoreConfig::withoutSystemProxy(const QByteArray &configuration)
{
  // A port other than 0 also proves that the text parses and that inbounds is a list, so the code
  // below does not test for either.
  if (systemProxyPort(configuration) == 0) return configuration;
  Json config = Json::parse(configuration.constBegin(), configuration.constEnd());
  // Taken from all the inbounds, not just from the one whose port was found.
  for (Json &inbound : config["inbounds"]) {
    if (inbound.is_object()) inbound.erase("set_system_proxy");
  }
  return QByteArray::fromStdString(config.dump(2));
}
