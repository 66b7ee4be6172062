/*
 * Keeps the chosen node, the routing mode and the connection status, and brings the tunnel up: the
 * node is posted to the service, the reply is decrypted, rewritten for this computer and handed to
 * NativeUtil, whose state stream then drives the status. Node, groups and mode are mirrored in
 * Global's data and saved by their setters, so they outlast a restart. Construction also copies
 * the rule-set files to the data directory, and handleConfig writes that directory's path into the
 * configuration, so initSrs must have run before it.
 */
#include "logic/node_logic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/global.h"
#include "common/paths.h"
#include "common/type_error.h"
#include "common/app_context.h"
#include "common/nav_key.h"
#include "common/ui_host.h"
#include "data/http_api.h"
#include "l10n/s.h"
#include "logic/user_logic.h"
#include "model/group_resp.h"
#include "model/line_config_resp.h"
#include "platform/process_killer.h"
#include "platform/system_proxy.h"
#include "platform/velka_core_name.h"
#include "util/encrypt_utils.h"
#include "util/core_status_stream.h"
#include "util/native_util.h"
#include "util/precise_sleep.h"
#include "util/singbox_compat.h"

Q_LOGGING_CATEGORY(lcNode, "velka.node", QtInfoMsg)

namespace {

constexpr int kFirstControllerPort = 9090;
constexpr int kLastControllerPort = 9190;

// The path is a bare file name at first, "geoip-cn.srs" for "geoip-cn"; handleConfig later makes
// it absolute.
Json ruleSet(const char *name)
{
  return Json::object({{"tag", name}, {"type", "local"}, {"format", "binary"}, {"path", std::string(name) + ".srs"}});
}

// Copies on a worker thread; yields the failure, or an empty text.
QFuture<QString> copyFile(const QString &from, const QString &to)
{
  // Shared because a QPromise cannot be copied, and because the task outlives this function, which
  // returns the future at once.
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, from, to] {
    QString error;
    QFile source(from);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves an earlier rule set as it was.
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly))
      error = from + QStringLiteral(": ") + source.errorString();
    else if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
      error = to + QStringLiteral(": ") + target.errorString();
    promise->addResult(error);
    promise->finish();
  });
  return future;
}

std::string randomSecret()
{
  // The 16 bytes are filled as four 32-bit numbers and become 32 hex digits. The size must stay a
  // multiple of 4, or the last bytes would remain uninitialized.
  QByteArray bytes(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
  return bytes.toHex().toStdString();
}

// A missing, null or empty-string secret counts as none; a value of any other kind counts as
// present and is left alone.
bool hasSecret(const Json &clashApi)
{
  const auto it = clashApi.find("secret");
  return it != clashApi.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string &>().empty());
}

} // namespace

// The members start from the stored data, so the last node and groups are there before the service
// answers. _srsList must be filled before initSrs, which takes the file names from it.
NodeLogic::NodeLogic(QObject *parent)
    : QObject(parent), _isGlobal(Global::data().isGlobal), _groupList(Global::data().groupList), _selectNode(Global::data().selectNode),
      _srsList(std::make_unique<Json>(Json::array({ruleSet("geoip-private"), ruleSet("geoip-cn"), ruleSet("geosite-cn")})))
{
  initSrs();
  initData();
  getGroupList();
  initVelkaListen();
}

// Unlike the other setters this one does not emit changed(); _getGroupList does so once the
// selection has been settled too.
void NodeLogic::setGroupList(const QList<GroupData> &list)
{
  _groupList = list;
  Global::data().groupList = list;
  Global::saveProfile();
}

void NodeLogic::setSelectNode(const std::optional<NodeData> &node)
{
  _selectNode = node;
  Global::data().selectNode = node;
  Global::saveProfile();
  Q_EMIT changed();
}

void NodeLogic::setIsGlobal(bool value)
{
  _isGlobal = value;
  Global::data().isGlobal = value;
  Global::saveProfile();
  Q_EMIT changed();
}

void NodeLogic::setCoreStatus(CoreStatus status)
{
  _coreStatus = status;
  Q_EMIT changed();
}

void NodeLogic::setDesc(const std::optional<QString> &desc)
{
  _desc = desc;
  Q_EMIT changed();
}

void NodeLogic::setDelay(int delay)
{
  _delay = delay;
  Q_EMIT changed();
}

void NodeLogic::initData()
{
  setCoreStatus(NativeUtil::currentState());
}

void NodeLogic::initVelkaListen()
{
  setCoreStatus(NativeUtil::currentState());
  // The description is cleared on every report, so an earlier failure text does not linger. It is
  // set before the status, so whoever sees the connected status already finds the line's name,
  // which _start stored from the reply.
  NativeUtil::onStateChanged()->listen(this, [this](CoreStatus state) {
    setDesc(QString());
    if (state == CoreStatus::connected && _selectNode && _selectNode->id == -1) {
      setDesc(QStringLiteral("（") + _lineName + QStringLiteral("）"));
    }
    setCoreStatus(state);
  });
}

void NodeLogic::getGroupList()
{
  _getGroupList();
}

QCoro::Task<> NodeLogic::_getGroupList()
{
  QPointer<NodeLogic> self(this);
  try {
    const GroupResp resp = co_await HttpApi::instance().post<GroupResp>(QStringLiteral("/v2/vpn/group/list"));
    if (!self || !resp.list) co_return;
    QList<GroupData> groups = *resp.list;
    bool matched = false;
    // Taken before the loop, because setSelectNode replaces _selectNode while the loop is still
    // comparing.
    const std::optional<qint64> selectedId = _selectNode ? _selectNode->id : std::nullopt;
    for (GroupData &group : groups) {
      if (!group.nodeList) continue;
      for (NodeData &node : *group.nodeList) {
        node.groupName = group.name;
        // The _selectNode test matters: two empty optionals are equal, so without it having no
        // selection would match a node that has no id.
        if (_selectNode && node.id == selectedId) {
          matched = true;
          setSelectNode(node); // the fresh record replaces the stored one; the last match wins
        }
      }
    }
    setGroupList(groups);
    // When the stored node is no longer listed, the first group decides: its first node is
    // selected, a group with no node list clears the selection, and one with an empty list leaves
    // the old selection standing.
    if (!matched) {
      if (groups.isEmpty()) co_return;
      const GroupData &first = groups.first();
      if (first.nodeList && !first.nodeList->isEmpty()) setSelectNode(first.nodeList->first());
      else if (!first.nodeList) setSelectNode(std::nullopt);
      else co_return;
    }
    Q_EMIT changed();
    Global::saveProfile();
  } catch (const std::exception &e) {
    qCInfo(lcNode) << "group list not loaded:" << e.what();
  }
}

void NodeLogic::start()
{
  _start();
}

// Runs from the button press to startVPN. Without a user object, or with a level of 0 or below, it
// ends before the status changes; in the second case the membership check is started instead.
QCoro::Task<> NodeLogic::_start()
{
  QPointer<NodeLogic> self(this);
  // Stale cores and a stale system proxy go first, on every press.
  ProcessKiller::killByImageName(VelkaCoreName::name());
  SystemProxy::clear();
  AppContext *context = NavKey::context();
  UserLogic *user = context ? context->userLogic() : nullptr;
  if (!user) co_return;
  if (user->userInfo().level <= 0) {
    user->checkVip();
    co_return;
  }
  setDesc(QString());
  setDelay(3);
  setCoreStatus(CoreStatus::connecting);
  // Not awaited: the countdown runs beside the steps below. It has to follow the change to
  // connecting, since its loop ends at once in any other status.
  whileDelay();
  if (!co_await NativeUtil::checkVPNAuth()) {
    if (!self) co_return;
    setCoreStatus(CoreStatus::disconnected);
    setDesc(S::current().vpnAuthFailed());
    co_return;
  }
  co_await preciseSleep(std::chrono::milliseconds(_secondMs));
  if (!self) co_return;
  try {
    Json body = Json::object();
    // With no node selected, vpn_node is sent as null.
    body["vpn_node"] = _selectNode ? _selectNode->toJson() : Json();
    body["version"] = 5;
    body["osType"] = "windows";
    body["isSmart"] = !_isGlobal;
    const LineConfigResp reply = co_await HttpApi::instance().post<LineConfigResp>(QStringLiteral("/v3/vpn/line/config/encry"), body);
    if (!self) co_return;
    // Stored before startVPN, because the state listener shows this name when the connected status
    // arrives.
    _lineName = reply.name.value_or(QString());
    QByteArray config = EncryptUtils::aesDecrypt(reply.config.value_or(QString()).toUtf8());
    // handleConfig throws again after logging, so a configuration that could not be prepared never
    // reaches startVPN.
    QByteArray prepared = co_await handleConfig(std::move(config));
    NativeUtil::startVPN(std::move(prepared));
  } catch (const std::exception &e) {
    // The screen stays on connecting until the user stops it.
    qCWarning(lcNode) << "the line configuration could not be used:" << e.what();
  }
}

// Counts down once per wait: from 3 it shows 2, 1, 0, and the fourth wait finds 0 and ends, with
// the status left as it is. The status is tested again after each wait, so a stop or a connection
// in between freezes the number.
QCoro::Task<> NodeLogic::whileDelay()
{
  QPointer<NodeLogic> self(this);
  while (self && _coreStatus == CoreStatus::connecting) {
    co_await preciseSleep(std::chrono::milliseconds(_secondMs));
    if (!self || _coreStatus != CoreStatus::connecting || _delay <= 0) co_return;
    setDelay(_delay - 1);
  }
}

// The selection comes first, because _start reads _selectNode when it builds the request.
void NodeLogic::startNode(const NodeData &node)
{
  setSelectNode(node);
  if (AppContext *context = NavKey::context()) context->ui().popRoute();
  start();
}

// Setting the status here ends the countdown without waiting for a report from the core.
void NodeLogic::stop()
{
  setCoreStatus(CoreStatus::disconnected);
  NativeUtil::stopVPN();
}

// Defined here because unique_ptr needs the complete Json type to delete it, and the header has
// only a forward declaration.
NodeLogic::~NodeLogic() = default;

const Json &NodeLogic::srsList() const
{
  return *_srsList;
}

QCoro::Task<> NodeLogic::initSrs()
{
  try {
    // Set before the first wait. A QCoro task runs at once up to that point, so the directory is
    // known when the constructor's call returns, even while files are still being copied.
    _srsDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString directory = _srsDirectory;
    QStringList files;
    // Only the file name is used, so the list still yields "geoip-cn.srs" after handleConfig has
    // made its paths absolute.
    for (const Json &definition : *_srsList)
      files << QFileInfo(QString::fromStdString(definition["path"].get<std::string>())).fileName();
    QDir().mkpath(directory);
    for (const QString &file : files) {
      const QString error = co_await copyFile(Paths::assets() + QStringLiteral("/core/srs/") + file, QDir(directory).filePath(file));
      // The first failure ends the loop, and the files after it are not copied.
      if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    }
  } catch (const std::exception &e) {
    qCWarning(lcNode) << "the rule sets were not put in place:" << e.what();
  }
}

// Turns the service's text into what the core reads: old outbounds migrated, the controller moved
// to a free local port, and, outside global mode, the local rule sets added. It throws if the text
// is not a JSON object or lacks a route with a rules list.
QCoro::Task<QByteArray> NodeLogic::handleConfig(QByteArray text)
{
  try {
    Json config = Json::parse(text.cbegin(), text.cend());
    if (!config.is_object()) throw TypeError("the configuration is not a JSON object");
    SingboxCompat::migrateLegacySpecialOutbounds(config);

    // An absent or null section is skipped whole: no cache file is enabled and no port is looked
    // for.
    if (const auto experimental = config.find("experimental"); experimental != config.end() && !experimental->is_null()) {
      if (!experimental->is_object()) throw TypeError("the configuration's experimental is not an object");
      (*experimental)["cache_file"] = Json::object({{"enabled", true}});
      const int port = co_await getAvailablePortInRange();
      Json &section = config["experimental"];
      if (const auto clashApi = section.find("clash_api"); clashApi != section.end() && !clashApi->is_null()) {
        if (!clashApi->is_object()) throw TypeError("the configuration's experimental.clash_api is not an object");
        if (const auto controller = clashApi->find("external_controller"); controller != clashApi->end() && !controller->is_null()) {
          // The controller steers the tunnel: it listens on this computer only, behind a secret.
          *controller = "127.0.0.1:" + std::to_string(port);
          if (!hasSecret(*clashApi)) (*clashApi)["secret"] = randomSecret();
        }
      }
    }

    const auto route = config.find("route");
    if (route == config.end() || !route->is_object()) throw TypeError("the configuration's route is not an object");
    if (!route->contains("rules") || !(*route)["rules"].is_array()) throw TypeError("the configuration's route.rules is not a list");

    // In global mode the service's rules and rule sets stay as sent. Otherwise a rule sending the
    // local sets' traffic direct is appended last, so the service's own rules are tried before it.
    if (!Global::data().isGlobal) {
      Json localTags = Json::array();
      Json ruleSets = Json::array();
      for (Json &definition : *_srsList) {
        localTags.push_back(definition["tag"]);
        const QString path = QString::fromStdString(definition["path"].get<std::string>());
        // This writes into _srsList itself. A second run gives the same path, because filePath
        // returns an absolute name unchanged.
        definition["path"] = QDir::toNativeSeparators(QDir(_srsDirectory).filePath(path)).toStdString();
        ruleSets.push_back(definition);
      }
      if (const auto serviceSets = route->find("rule_set"); serviceSets != route->end() && serviceSets->is_array()) {
        for (Json &set : *serviceSets) {
          if (!set.is_object()) continue;
          const auto tag = set.find("tag");
          // The local copy wins over a service set with the same tag: with "geosite-cn" and "ads"
          // from the service, the result is the three local sets plus "ads". A set without a tag
          // is kept.
          const bool local = tag != set.end() && std::find(localTags.begin(), localTags.end(), *tag) != localTags.end();
          if (!local) ruleSets.push_back(std::move(set));
        }
      }
      (*route)["rules"].push_back(Json::object({{"rule_set", localTags}, {"outbound", "direct"}}));
      (*route)["rule_set"] = std::move(ruleSets);
    }

    co_return QByteArray::fromStdString(config.dump(2));
  } catch (const Json::parse_error &e) {
    // The parser's message quotes the text around the fault, which may hold the line's credentials.
    qCWarning(lcNode) << "the line configuration cannot be prepared: not JSON, at byte" << e.byte;
    throw;
  } catch (const std::exception &e) {
    qCWarning(lcNode) << "the line configuration cannot be prepared:" << e.what();
    throw;
  }
}

// Tries the ports in ascending order, both ends included: with 9090 and 9091 in use it yields
// 9092. If none can be opened it throws, which makes handleConfig fail as well.
QCoro::Task<int> NodeLogic::getAvailablePortInRange()
{
  for (int port = kFirstControllerPort; port <= kLastControllerPort; ++port) {
    QTcpServer probe;
    if (probe.listen(QHostAddress::AnyIPv4, quint16(port))) {
      // Closed before the number is returned, so that the core can listen on the port itself.
      probe.close();
      co_return port;
    }
  }
  throw std::runtime_error("No available port found in the range 9090-9190");
}
