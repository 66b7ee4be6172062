#pragma once

#include <QtTest>

#include <limits>

#include <nlohmann/json.hpp>

#include "common/detached_task.h"
#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/node_logic.h"
#include "control/service_hooks.h"
#include "control/updater.h"
#include "control/user_logic.h"
#include "control/vip_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "data/http_api_records.h"
#include "data/network_watch.h"
#include "fake_ui_host.h"
#include "l10n/texts.h"
#include "log_capture.h"
#include "model/login_resp.h"
#include "page/account_flows.h"
#include "page/pay_page.h"
#include "page/update_prompt.h"
#include "service_simulator.h"
#include "silent_listener.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/kit/route_names.h"
#include "ui/kit/ui_log.h"

using namespace std::chrono_literals;

// A group list for the simulator to serve, described once for both sides: what the simulator
// lists, and what the client must make of it.
struct NodeSpec
{
  qint64 id;
  QString name;
};
struct GroupSpec
{
  QString name;
  std::optional<QList<NodeSpec>> nodes;
};
using GroupList = std::optional<QList<GroupSpec>>; // nothing: a reply whose list is null
Q_DECLARE_METATYPE(GroupList)

namespace QTest {
template<> inline char *toString(const CoreStatus &status)
{
  return qstrdup(qPrintable(coreStatusName(status)));
}
} // namespace QTest

// The controllers a test made (null when not made), and the recording screen that the pages'
// flows and what the root wires show on.
struct Context
{
  FakeUiHost host;
  UserLogic *user = nullptr;
  NodeLogic *node = nullptr;
  VipLogic *vip = nullptr;
  BaseUrlCheck *baseUrl = nullptr;
  MessageCenter *messages = nullptr;
};

inline UserLogic::Environment environment(const QString &machineId, const QString &locale = QStringLiteral("en_US"))
{
  UserLogic::Environment env;
  env.device = [machineId] {
    return DeviceInfo::Description{QStringLiteral("DESK-1"), QStringLiteral("Windows 11 Pro"), QStringLiteral("23H2"), machineId};
  };
  env.localeName = [locale] { return locale; };
  return env;
}

inline NodeData node(qint64 id, const QString &name, const QString &groupName = QString())
{
  NodeData n;
  n.id = id;
  n.name = name;
  if (!groupName.isEmpty()) n.groupName = groupName;
  return n;
}

inline GroupData group(const QString &name, std::optional<QList<NodeData>> nodes)
{
  GroupData g;
  g.name = name;
  g.nodeList = std::move(nodes);
  return g;
}

inline std::optional<QList<SimGroup>> served(const GroupList &groups)
{
  if (!groups) return std::nullopt;
  QList<SimGroup> out;
  for (const GroupSpec &spec : *groups) {
    SimGroup g;
    g.name = spec.name;
    if (spec.nodes) {
      g.nodes.emplace();
      for (const NodeSpec &n : *spec.nodes) {
        SimNode node;
        node.id = n.id;
        node.name = n.name;
        g.nodes->append(node);
      }
    }
    out.append(g);
  }
  return out;
}

// As the client stores them: each node knows its group.
inline QList<GroupData> stored(const GroupList &groups)
{
  QList<GroupData> out;
  for (const GroupSpec &spec : groups.value_or(QList<GroupSpec>())) {
    std::optional<QList<NodeData>> nodes;
    if (spec.nodes) {
      nodes.emplace();
      for (const NodeSpec &n : *spec.nodes)
        nodes->append(node(n.id, n.name, spec.name));
    }
    out.append(group(spec.name, nodes));
  }
  return out;
}

inline QStringList keysOf(const Json &object)
{
  QStringList keys;
  for (const auto &item : object.items())
    keys << QString::fromStdString(item.key());
  return keys;
}

// The controllers against the simulator, without any page: the simulator, the service client,
// the recording screen and the controllers a test makes, made and tidied up around each test.
class ControllerFixture : public QObject
{
  Q_OBJECT

protected:
  std::unique_ptr<SimulatorHome> _home;
  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  std::unique_ptr<Context> _context;
  SilentListener *_silent = nullptr;
  qint64 _nowMs = 1'000'000; // the account controller's clock (its double-submit guard)

  FakeUiHost &ui() { return _context->host; }
  HttpApi &api() { return _home->api(); }

  // A person's requests as the pages make them, through the same flows, shown on ui(). Each
  // returns at once, as a press does.
  void submitForm(const QString &username, const QString &password, bool signIn)
  {
    runDetached(lcUi, "the form", AccountFlows::submitCredentials(ui(), *_context->user, username, password, signIn));
  }
  void signOut() { runDetached(lcUi, "signing out", AccountFlows::signOut(ui(), *_context->user)); }
  QCoro::Task<> deleteAccount() { return AccountFlows::deleteAccount(ui(), *_context->user); }
  void changePassword(const QString &password)
  {
    runDetached(lcUi, "the password", AccountFlows::changePassword(ui(), *_context->user, password));
  }
  void endSession(const UserSessionData &session)
  {
    runDetached(lcUi, "a session", AccountFlows::endSession(ui(), *_context->user, session));
  }
  void checkUpdate(bool userAsked) { runDetached(lcUi, "the update check", UpdatePrompt::run(ui(), _context->user->updater(), userAsked)); }
  // A plan card of the plans page: the plan is chosen and the pay page shown.
  void choosePlan(const VipData &plan)
  {
    _context->vip->choosePlan(plan);
    ui().pushRoute(RouteName::pay);
  }
  void pay(const QString &payType) { runDetached(lcUi, "the payment", PayPage::pay(ui(), *_context->vip, payType)); }
  void offerRenewal() { runDetached(lcUi, "the expiry dialog", AccountFlows::offerRenewal(ui())); }

  // What the application root wires between the client and the controllers that exist.
  void wire()
  {
    UserLogic *user = _context->user;
    MessageCenter *messages = _context->messages;
    api().setHooks(serviceHooks(user, _context->baseUrl));
    if (user && messages) connect(user, &UserLogic::userReloading, messages, &MessageCenter::getMessageList, Qt::UniqueConnection);
    if (messages) {
      disconnect(messages, &MessageCenter::newMessage, this, nullptr); // wired once, however often this runs
      connect(messages, &MessageCenter::newMessage, this, [this](const MsgData &message) {
        _context->host.notice(message.title.value_or(QString()), message.content.value_or(QString()));
      });
    }
  }

  // After every successful base-URL check, as the root has it: the user, then the rest.
  QCoro::Task<> initializeLogics()
  {
    if (_context->user) co_await _context->user->initData();
    if (_context->node) _context->node->getGroupList();
    if (_context->vip) _context->vip->getPriceList();
    if (_context->messages) _context->messages->getMessageList();
  }

  // The connection controller, with the account controller it asks about the membership (and
  // what it brings a dropped tunnel back with, when the test gives it).
  NodeLogic *newNode(NodeLogic::Reconnection reconnection = NodeLogic::Reconnection())
  {
    if (!_context->user) {
      _context->user = new UserLogic(api(), Profile::holder().account(), environment(QStringLiteral("machine-A")));
      _context->user->startLoading();
      wire();
    }
    _context->node = new NodeLogic(api(), Profile::holder().tunnel(), testCoreControl(), *_context->user, reconnection);
    connect(_context->node, &NodeLogic::membershipNeeded, this,
            [this] { runDetached(lcUi, "the expiry dialog", AccountFlows::offerRenewal(_context->host)); });
    _context->node->startLoading();
    return _context->node;
  }

  Json lastBody(const QString &path) const
  {
    const auto requests = _sim->requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
      if (it->path == path) return Json::parse(it->body.toStdString());
    }
    return {};
  }

  // Creates the controllers in the root's order, as on a start with the given machine.
  void start(const QString &machineId = QStringLiteral("machine-A"))
  {
    UserLogic::Environment env = environment(machineId);
    env.nowMs = [this] { return _nowMs; };
    _context->user = new UserLogic(api(), Profile::holder().account(), env);
    _context->user->startLoading();
    _context->vip = new VipLogic(api(), Profile::holder().plans());
    _context->vip->startLoading();
    const BaseUrlCheck::Timing timing{0.001, {1000ms, 1000ms, 1000ms}, {}, {}};
    _context->baseUrl = new BaseUrlCheck(
        Profile::holder().service(), [this] { return initializeLogics(); }, timing);
    _context->messages = new MessageCenter(api(), Profile::holder().messages(), timing.nowMs);
    _context->baseUrl->startLoading();
    wire();
    QTRY_VERIFY(Profile::data().account.token.has_value());
    QTRY_VERIFY(_context->user->userInfo().id.has_value());
  }

private Q_SLOTS:
  void initTestCase()
  {
    Texts::load(QStringLiteral("en"));
    _sim = SimulatorHome::startTrusted(this, _tls.path());
    QVERIFY(_sim);
    _silent = new SilentListener(this);
  }

  void init()
  {
    HttpApi::Timing timing = SimulatorHome::quickTiming();
    timing.firstRepeat = 10ms;
    timing.secondRepeat = 20ms;
    _home = std::make_unique<SimulatorHome>(*_sim, timing);
    _sim->clearFaults();
    _sim->setCoreSwitches(std::nullopt);
    _sim->clearRequests();
    _sim->resetGroups();
    _sim->setUpdate(false, false, QString());
    _context = std::make_unique<Context>();
  }

  void cleanup()
  {
    QTRY_COMPARE(api().pendingRequests(), 0); // replies in flight land first
    if (testCoreControl().hasCurrentCore()) {
      await(testCoreControl().stopVPN());
      QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    }
    delete _context->node;
    delete _context->messages;
    delete _context->baseUrl;
    delete _context->vip;
    delete _context->user;
    _context.reset();
    PrefsStore::flush().waitForFinished();
    _home.reset();
  }
};
