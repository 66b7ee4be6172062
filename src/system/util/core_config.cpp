/*
 * Turns the service's line configuration into the one the core runs, and reads the controller's
 * address and the system proxy's port back out of a configuration. handleConfig() checks the
 * nesting, parses the text, lets prepare() change the tree and returns it as indented JSON.
 * prepare() refers to the local rule sets by path only; copyRuleSets() puts the files in place, so
 * its target folder and the options' ruleSetFolder have to agree. The two readers answer with
 * nothing or 0 when a setting is absent or has the wrong type.
 */
#include "util/core_config.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPromise>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/type_error.h"
#include "json/json_depth.h"
#include "platform/core_log.h"
#include "util/singbox_compat.h"

namespace {

// Both ends are tried, 101 ports in all. The error text in getAvailablePortInRange() spells out
// the same numbers and has to change with them.
constexpr int kFirstControllerPort = 9090;
constexpr int kLastControllerPort = 9190;

// The path is a bare file name here, such as "geoip-cn.srs". copyRuleSets() uses it in both
// folders, and prepare() makes it a full path.
Json ruleSet(const char *name)
{
  return Json::object({{"tag", name}, {"type", "local"}, {"format", "binary"}, {"path", std::string(name) + ".srs"}});
}

// Copies on a worker thread; yields the failure, or an empty text.
QFuture<QString> copyFile(const QString &from, const QString &to)
{
  // QPromise cannot be copied; the shared pointer lets the worker keep it alive after this
  // function has returned.
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, from, to] {
    QString error;
    QFile source(from);
    // Writes to a temporary file that replaces the target only at commit(), so a failed copy
    // leaves an existing rule set as it was.
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly))
      error = from + QStringLiteral(": ") + source.errorString();
    else if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
      error = to + QStringLiteral(": ") + target.errorString();
    // The result goes in before finish(), since the coroutine waiting on the future reads it as
    // soon as it has finished.
    promise->addResult(error);
    promise->finish();
  });
  return future;
}

// Four 32-bit numbers from the system's generator fill the 16 bytes, giving 32 hex digits.
std::string randomSecret()
{
  QByteArray bytes(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
  return bytes.toHex().toStdString();
}

Json prepare(Json config, const CoreConfig::Options &options)
{
  if (!config.is_object()) throw TypeError("the configuration is not a JSON object");
  SingboxCompat::migrateLegacySpecialOutbounds(config);

  // A missing or null section is left alone: neither a cache file nor a controller is added to it.
  if (const auto experimental = config.find("experimental"); experimental != config.end() && !experimental->is_null()) {
    if (!experimental->is_object()) throw TypeError("the configuration's experimental is not an object");
    (*experimental)["cache_file"] = Json::object({{"enabled", true}});
    const int port = options.portProbe ? options.portProbe() : CoreConfig::getAvailablePortInRange();
    if (const auto clashApi = experimental->find("clash_api"); clashApi != experimental->end() && !clashApi->is_null()) {
      if (!clashApi->is_object()) throw TypeError("the configuration's experimental.clash_api is not an object");
      if (const auto controller = clashApi->find("external_controller"); controller != clashApi->end() && !controller->is_null()) {
        // The controller steers the tunnel: it listens on this computer only, behind a secret of
        // this run's own. A secret that came with the line would be the same for every user, on
        // a port any local program can guess.
        *controller = "127.0.0.1:" + std::to_string(port);
        (*clashApi)["secret"] = randomSecret();
      }
    }
  }

  const auto route = config.find("route");
  if (route == config.end() || !route->is_object()) throw TypeError("the configuration's route is not an object");
  if (!route->contains("rules") || !(*route)["rules"].is_array()) throw TypeError("the configuration's route.rules is not a list");

  // Outside global mode, traffic that matches the local rule sets goes out directly. The rule for
  // it is appended behind the service's own, which sing-box, taking the first match, therefore
  // tries earlier.
  if (!options.isGlobal) {
    Json localTags = Json::array();
    Json ruleSets = Json::array();
    for (Json definition : CoreConfig::localRuleSets()) {
      localTags.push_back(definition["tag"]);
      const QString path = QString::fromStdString(definition["path"].get<std::string>());
      definition["path"] = QDir::toNativeSeparators(QDir(options.ruleSetFolder).filePath(path)).toStdString();
      ruleSets.push_back(std::move(definition));
    }
    if (const auto serviceSets = route->find("rule_set"); serviceSets != route->end() && serviceSets->is_array()) {
      for (Json &set : *serviceSets) {
        if (!set.is_object()) continue;
        const auto tag = set.find("tag");
        // A service set that shares a tag with a local one is dropped in favour of the local file,
        // so no tag of a local set is defined twice. A set without a tag is kept.
        const bool local = tag != set.end() && std::find(localTags.begin(), localTags.end(), *tag) != localTags.end();
        // Moving from the old list is fine because the whole list is replaced below.
        if (!local) ruleSets.push_back(std::move(set));
      }
    }
    (*route)["rules"].push_back(Json::object({{"rule_set", localTags}, {"outbound", "direct"}}));
    (*route)["rule_set"] = std::move(ruleSets);
  }
  return config;
}

} // namespace

Json CoreConfig::localRuleSets()
{
  return Json::array({ruleSet("geoip-private"), ruleSet("geoip-cn"), ruleSet("geosite-cn")});
}

// The parameters are taken by value because the coroutine still needs them after it has suspended.
// Files are copied one at a time; the first failure throws and leaves the earlier copies in place.
QCoro::Task<> CoreConfig::copyRuleSets(QString assetsFolder, QString folder)
{
  QStringList files;
  for (const Json &definition : localRuleSets()) files << QString::fromStdString(definition["path"].get<std::string>());
  QDir().mkpath(folder);
  for (const QString &file : files) {
    const QString error = co_await copyFile(QDir(assetsFolder).filePath(file), QDir(folder).filePath(file));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  }
}

QByteArray CoreConfig::handleConfig(const QByteArray &text, const Options &options)
{
  // Measured on the raw text, before a tree of that depth is built.
  if (JsonDepth::nestsDeeperThan(text.constData(), std::size_t(text.size())))
    throw TypeError("the line configuration nests deeper than the client reads");
  // Both handlers log and rethrow, so the caller still sees the failure. parse_error has to be
  // caught first: it derives from std::exception, whose handler logs the message.
  try {
    Json config = Json::parse(text.cbegin(), text.cend());
    return QByteArray::fromStdString(prepare(std::move(config), options).dump(2));
  } catch (const Json::parse_error &e) {
    // The parser's message quotes the text around the fault, which may hold the line's credentials.
    qCWarning(lcCore) << "the line configuration cannot be prepared: not JSON, at byte" << e.byte;
    throw;
  } catch (const std::exception &e) {
    qCWarning(lcCore) << "the line configuration cannot be prepared:" << e.what();
    throw;
  }
}

int CoreConfig::getAvailablePortInRange()
{
  for (int port = kFirstControllerPort; port <= kLastControllerPort; ++port) {
    QTcpServer probe;
    if (probe.listen(QHostAddress::AnyIPv4, quint16(port))) {
      // Listening was only the test; the port is released so that the core can take it.
      probe.close();
      return port;
    }
  }
  throw std::runtime_error("No available port found in the range 9090-9190");
}

std::optional<CoreConfig::Controller> CoreConfig::controller(const QByteArray &configuration)
{
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so ends in nothing.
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
  // A missing secret, or one that is not text, does not hide the controller; it is returned with
  // an empty secret.
  return Controller{text,
                    secret != clashApi->end() && secret->is_string() ? QString::fromStdString(secret->get<std::string>()) : QString()};
}

int CoreConfig::systemProxyPort(const QByteArray &configuration)
{
  if (JsonDepth::nestsDeeperThan(configuration.constData(), std::size_t(configuration.size()))) return 0;
  const Json config = Json::parse(configuration.constBegin(), configuration.constEnd(), nullptr, false);
  // find() is asked only of an object; end() merely fills the other branch, and the next line
  // tests for an object again before the iterator is used.
  const auto inbounds = config.is_object() ? config.find("inbounds") : config.end();
  if (!config.is_object() || inbounds == config.end() || !inbounds->is_array()) return 0;
  for (const Json &inbound : *inbounds) {
    if (!inbound.is_object()) continue;
    const auto set = inbound.find("set_system_proxy");
    const auto port = inbound.find("listen_port");
    // The first inbound with the flag set to true and an integer port wins; one with the flag but
    // no such port is passed over. The types are checked first because get() throws on a mismatch.
    if (set != inbound.end() && set->is_boolean() && set->get<bool>() && port != inbound.end() && port->is_number_integer())
      return port->get<int>();
  }
  return 0;
}

