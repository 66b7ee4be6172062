#include <QtTest>

#include <limits>

#include <nlohmann/json.hpp>

#include "util/global.h"
#include "common/nav_key.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "fake_ui_host.h"
#include "l10n/s.h"
#include "log_capture.h"
#include "logic/common_logic.h"
#include "logic/node_logic.h"
#include "logic/service_hooks.h"
#include "logic/updater.h"
#include "logic/user_logic.h"
#include "logic/vip_logic.h"
#include "model/login_resp.h"
#include "service_simulator.h"
#include "silent_listener.h"
#include "simulator_home.h"
#include "test_support.h"
#include "util/native_util.h"
#include "util/process_manager.h"
#include "util/sp_util.h"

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
template<> char *toString(const CoreStatus &status)
{
  return qstrdup(qPrintable(coreStatusName(status)));
}
} // namespace QTest

namespace {

class Context : public FakeAppContext
{
public:
  UserLogic *user = nullptr;
  NodeLogic *node = nullptr;
  VipLogic *vip = nullptr;
  CommonLogic *common = nullptr;
  UserLogic *userLogic() override { return user; }
  NodeLogic *nodeLogic() override { return node; }
  VipLogic *vipLogic() override { return vip; }
  CommonLogic *commonLogic() override { return common; }
};

UserLogic::Environment environment(const QString &machineId, const QString &locale = QStringLiteral("en_US"))
{
  UserLogic::Environment env;
  env.device = [machineId] {
    return DeviceInfo::Description{QStringLiteral("DESK-1"), QStringLiteral("Windows 11 Pro"), QStringLiteral("23H2"), machineId};
  };
  env.localeName = [locale] { return locale; };
  return env;
}

NodeData node(qint64 id, const QString &name, const QString &groupName = QString())
{
  NodeData n;
  n.id = id;
  n.name = name;
  if (!groupName.isEmpty()) n.groupName = groupName;
  return n;
}

GroupData group(const QString &name, std::optional<QList<NodeData>> nodes)
{
  GroupData g;
  g.name = name;
  g.nodeList = std::move(nodes);
  return g;
}

std::optional<QList<SimGroup>> served(const GroupList &groups)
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
QList<GroupData> stored(const GroupList &groups)
{
  QList<GroupData> out;
  for (const GroupSpec &spec : groups.value_or(QList<GroupSpec>())) {
    std::optional<QList<NodeData>> nodes;
    if (spec.nodes) {
      nodes.emplace();
      for (const NodeSpec &n : *spec.nodes) nodes->append(node(n.id, n.name, spec.name));
    }
    out.append(group(spec.name, nodes));
  }
  return out;
}

QStringList keysOf(const Json &object)
{
  QStringList keys;
  for (const auto &item : object.items()) keys << QString::fromStdString(item.key());
  return keys;
}

} // namespace

// The account, plans and message controllers against the simulator, without any page.
class TestControllers : public QObject
{
  Q_OBJECT

  std::unique_ptr<SimulatorHome> _home;
  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  std::unique_ptr<Context> _context;
  SilentListener *_silent = nullptr;
  qint64 _nowMs = 1'000'000; // the account controller's clock (its double-submit guard)

  FakeUiHost &ui() { return _context->host; }
  HttpApi &api() { return _home->api(); }

  // What the application root wires between the client and the controllers that exist.
  void wire()
  {
    UserLogic *user = _context->user;
    CommonLogic *common = _context->common;
    api().setHooks(serviceHooks(user, common));
    if (user && common) connect(user, &UserLogic::userReloading, common, &CommonLogic::getMessageList, Qt::UniqueConnection);
  }

  // After every successful base-URL check, as the root has it: the user, then the rest.
  QCoro::Task<> initializeLogics()
  {
    if (_context->user) co_await _context->user->initData();
    if (_context->node) _context->node->getGroupList();
    if (_context->vip) _context->vip->getPriceList();
    if (_context->common) _context->common->getMessageList();
  }

  // The connection controller, with the account controller it asks about the membership.
  NodeLogic *newNode()
  {
    if (!_context->user) {
      _context->user = new UserLogic(api(), environment(QStringLiteral("machine-A")));
      wire();
    }
    _context->node = new NodeLogic(api(), *_context->user);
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
    _context->user = new UserLogic(api(), env);
    _context->vip = new VipLogic(api());
    _context->common = new CommonLogic(api(), [this] { return initializeLogics(); }, CommonLogic::Timing{0.001, {1000ms, 1000ms, 1000ms}, {}, {}});
    wire();
    QTRY_VERIFY(Global::data().token.has_value());
    QTRY_VERIFY(_context->user->userInfo().id.has_value());
  }

private Q_SLOTS:
  void initTestCase()
  {
    S::load(QStringLiteral("en"));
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
    _sim->clearRequests();
    _sim->resetGroups();
    _sim->setUpdate(false, false, QString());
    _context = std::make_unique<Context>();
    NavKey::setContext(_context.get());
  }

  void cleanup()
  {
    QTRY_COMPARE(api().pendingRequests(), 0); // replies in flight land first
    if (NativeUtil::hasCurrentCore()) {
      await(NativeUtil::stopVPN());
      QTRY_COMPARE(NativeUtil::currentState(), CoreStatus::disconnected);
    }
    NavKey::setContext(nullptr);
    delete _context->node;
    delete _context->common;
    delete _context->vip;
    delete _context->user;
    _context.reset();
    SpUtil::flush().waitForFinished();
    _home.reset();
  }

  void firstStartGetsADeviceAccount()
  {
    start(QStringLiteral("machine-first"));
    const Json login = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(login), QStringList({"loginType", "account", "device", "referrer"}));
    QCOMPARE(login["loginType"], Json("anonymous"));
    QCOMPARE(login["account"], Json("machine-first"));
    QCOMPARE(login["referrer"], Json("windows"));
    QCOMPARE(login["device"]["osType"], Json("Windows"));
    QCOMPARE(login["device"]["simCode"], Json("46001"));
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), 1);
    QVERIFY(_sim->requestCount(QStringLiteral("/v1/user")) >= 1);
    QVERIFY(!Global::data().password.isEmpty()); // the device account's password

    // The token and password land in the saved profile, sealed.
    SpUtil::flush().waitForFinished();
    QFile file(_home->home().preferencesPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains(Global::data().token->toUtf8()));
    QVERIFY(!text.contains(Global::data().password.toUtf8()));
  }

  void deviceDescription_data()
  {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country"); // empty: absent
    QTest::newRow("plain") << "en_US" << "en" << "US";
    QTest::newRow("deprecated codes") << "iw_DD" << "he" << "DE";
    QTest::newRow("three-letter language") << "aam" << "aas" << "";
    QTest::newRow("script, no country") << "zh-Hans" << "zh" << "";
  }

  void deviceDescription()
  {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, country);
    DeviceResp device;
    device.uuid = QStringLiteral("kept");
    UserLogic::describeDevice(device, {QStringLiteral("pc"), QStringLiteral("Windows 10"), QString(), QStringLiteral("new")}, locale);
    QCOMPARE(device.language, std::optional<QString>(language));
    QCOMPARE(device.deviceCountry, country.isEmpty() ? std::nullopt : std::optional<QString>(country));
    QCOMPARE(device.uuid, std::optional<QString>(QStringLiteral("kept"))); // a stored identifier is never replaced
    QCOMPARE(device.osVersion, std::optional<QString>(QString()));
    QCOMPARE(device.flavor, std::optional<QString>(QStringLiteral("windows")));
  }

  void signInAndOut()
  {
    start();
    _context->user->regUsername(QString(), QStringLiteral("x"), true);
    _context->user->regUsername(QStringLiteral("gold"), QString(), true);
    QCOMPARE(ui().toasts, QStringList({S::current().usernameRequired(), S::current().passwordRequired()}));

    _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("wrong"), true);
    QTRY_COMPARE(ui().toasts.size(), 3); // the service's message
    QCOMPARE(ui().loadingDismissed, 1);

    _nowMs += 550; // past the double-submit guard
    _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("gold1234"), true);
    _nowMs += 499;
    _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("gold1234"), true); // within 500 ms: ignored
    QTRY_COMPARE(ui().routes.value(0), QStringLiteral("reset /home"));
    QTRY_COMPARE(_context->user->userInfo().level, 2);
    QCOMPARE(Global::data().password, QStringLiteral("gold1234"));
    QTRY_VERIFY(_context->user->userSession().list.has_value());
    int signIns = 0;
    for (const auto &r : _sim->requests()) signIns += r.path == QLatin1String("/v1/user/login") && r.body.contains("\"username\"");
    QCOMPARE(signIns, 2);

    _context->user->logout();
    QTRY_COMPARE(ui().routes.size(), 2);
    QCOMPARE(lastBody(QStringLiteral("/v1/user/login"))["referrer"], Json("online"));
    QTRY_COMPARE(_context->user->userInfo().level, 1);
    QCOMPARE(Global::data().password, QStringLiteral("gold1234")); // left as it was
  }

  // Sign-up makes a named account and signs in to it; deletion asks first, then ends that
  // account at the service and continues with the device's own account.
  void signUpThenDeleteTheAccount()
  {
    start();
    _context->user->regUsername(QStringLiteral("newbie"), QStringLiteral("pw-new-1"), false);
    QTRY_COMPARE(ui().routes, QStringList{QStringLiteral("reset /home")});
    const Json signUp = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(signUp), QStringList({"loginType", "account", "password", "device", "referrer"}));
    QCOMPARE(signUp["loginType"], Json("reg"));
    QCOMPARE(signUp["account"], Json("newbie"));
    QCOMPARE(signUp["referrer"], Json("windows"));
    QTRY_COMPARE(_context->user->userInfo().username, std::optional<QString>(QStringLiteral("newbie")));
    QCOMPARE(_context->user->userInfo().status, std::optional<qint64>(1));
    QCOMPARE(Global::data().password, QStringLiteral("pw-new-1"));
    QTRY_VERIFY(_context->user->userSession().list.has_value());
    const std::optional<QString> namedToken = Global::data().token;

    ui().alertAnswers << false; // then OK
    await(_context->user->deleteAccount());
    QCOMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, S::current().tips());
    QCOMPARE(ui().alerts.first().content, S::current().deleteAccountTIps());
    QCOMPARE(ui().alerts.first().okText, S::current().confirm());
    QCOMPARE(ui().alerts.first().cancelText, S::current().cancel());
    QCOMPARE(lastBody(QStringLiteral("/v1/user/login"))["loginType"], Json("reg")); // cancelled: nothing sent
    QCOMPARE(ui().loadingShown, 1);

    await(_context->user->deleteAccount());
    const Json deletion = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(deletion), QStringList({"loginType", "account", "device", "referrer"}));
    QCOMPARE(deletion["loginType"], Json("delete"));
    QCOMPARE(deletion["account"], Json("machine-A"));
    QCOMPARE(deletion["referrer"], Json("windows"));
    QCOMPARE(ui().routes, QStringList({QStringLiteral("reset /home"), QStringLiteral("reset /home")}));
    QVERIFY(Global::data().token && Global::data().token != namedToken);
    QTRY_COMPARE(_context->user->userInfo().status, std::optional<qint64>(0)); // the device's own account again
    QCOMPARE(ui().loadingDismissed, ui().loadingShown);

    // The account is gone at the service: signing in to it is refused. The guard is the sign-up
    // form's, not the sign-in's: no time needs to pass.
    _context->user->regUsername(QStringLiteral("newbie"), QStringLiteral("pw-new-1"), true);
    QTRY_COMPARE(ui().toasts, QStringList{QStringLiteral("wrong username or password")});
  }

  void serviceFailures_data()
  {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");     // a ServiceSimulator::Fault::Kind on "/v1/user/login"; -1: none
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::newRow("sign-in refused") << "sign-in" << -1 << "wrong username or password";
    QTest::newRow("sign-up refused") << "sign-up" << -1 << "the username \"gold\" is taken";
    QTest::newRow("password change refused") << "password" << -1 << "the old password is wrong";
    QTest::newRow("sign-in, code -1") << "sign-in" << int(ServiceSimulator::Fault::CodeMinus1) << "";
    QTest::newRow("sign-out, code -1") << "sign-out" << int(ServiceSimulator::Fault::CodeMinus1) << "";
    QTest::newRow("deletion, HTTP 404") << "deletion" << int(ServiceSimulator::Fault::Status) << "";
  }

  // The service failure handler of the account operations: the loading indicator goes, the
  // service's message is shown unless its code is -1, other failures show nothing more, and
  // the token and password stay as they were.
  void serviceFailures()
  {
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(QString, toast);
    start();
    if (fault >= 0) {
      ServiceSimulator::Fault f;
      f.kind = ServiceSimulator::Fault::Kind(fault);
      f.status = 404;
      _sim->setFault(QStringLiteral("/v1/user/login"), f);
    }
    if (operation == QLatin1String("password")) Global::data().password = QStringLiteral("not-the-old-one");
    const std::optional<QString> token = Global::data().token;
    const QString password = Global::data().password;

    if (operation == QLatin1String("sign-in")) _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("wrong"), true);
    else if (operation == QLatin1String("sign-up")) _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("gold5678"), false);
    else if (operation == QLatin1String("sign-out")) _context->user->logout();
    else if (operation == QLatin1String("deletion")) _context->user->deleteAccount();
    else _context->user->modifyPassword(QStringLiteral("new-pass"));

    QTRY_COMPARE(ui().loadingDismissed, 1);
    QCOMPARE(ui().loadingShown, 1);
    QCOMPARE(ui().toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    QVERIFY(ui().routes.isEmpty());
    QCOMPARE(Global::data().token, token);
    QCOMPARE(Global::data().password, password);
  }

  // A service that rejects every session it hands out is asked for new ones at a falling pace,
  // not in a loop; once it takes one again, the user loads.
  void rejectedSessionsAreRenewedAtAFallingPace()
  {
    UserLogic::Environment env = environment(QStringLiteral("machine-A"));
    env.renewalPause = 40ms;
    ServiceSimulator::Fault rejected;
    rejected.kind = ServiceSimulator::Fault::Code401;
    _sim->setFault(QStringLiteral("/v1/user"), rejected);
    _context->user = new UserLogic(api(), env);
    wire();
    QTest::qWait(1000);
    // The first login, one at once after the first rejection, then after 40, 80, 160, 320 and
    // 640 ms: no more than seven within the second (a loop makes hundreds).
    const int logins = _sim->requestCount(QStringLiteral("/v1/user/login"));
    QVERIFY2(logins >= 4 && logins <= 7, qPrintable(QString::number(logins)));
    _sim->clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(_context->user->userInfo().id.has_value(), 5000);
  }

  void refusalWithCodeMinusOneShowsNothing()
  {
    start();
    ServiceSimulator::Fault silent;
    silent.kind = ServiceSimulator::Fault::CodeMinus1;
    _sim->setFault(QStringLiteral("/v1/user/set_password"), silent);
    _context->user->modifyPassword(QStringLiteral("new-pass"));
    QTRY_COMPARE(ui().loadingDismissed, 1);
    QVERIFY(ui().toasts.isEmpty());
    _sim->clearFaults();

    const QString old = Global::data().password;
    QVERIFY(_context->user->userInfo().realPassword.has_value()); // the device account's, from the service
    _context->user->modifyPassword(QStringLiteral("new-pass"));
    QTRY_COMPARE(ui().toasts, QStringList{S::current().setSuccess()});
    QCOMPARE(lastBody(QStringLiteral("/v1/user/set_password"))["oldPassword"], Json(old.toStdString()));
    QCOMPARE(Global::data().password, QStringLiteral("new-pass"));
    QCOMPARE(_context->user->knownPassword(), QStringLiteral("new-pass")); // what the account page reveals
    // Saved at once: the stored profile, read back, holds the new password.
    Global::data().password = QStringLiteral("not saved");
    await(Global::init());
    QCOMPARE(Global::data().password, QStringLiteral("new-pass"));
    QCOMPARE(Global::data().userInfo.realPassword, std::optional<QString>(QStringLiteral("new-pass")));
  }

  void removingDevices()
  {
    _sim->addAccount(QStringLiteral("shared"), QStringLiteral("pw123456"), 2, QDateTime::currentMSecsSinceEpoch() + 86400000);
    // Another device signs in to the account first.
    {
      Json body = Json::object({{"loginType", "username"}, {"account", "shared"}, {"password", "pw123456"},
                                {"device", Json::object({{"uuid", "machine-B"}})}, {"referrer", "windows"}});
      Global::data().userDevice.uuid = QStringLiteral("machine-B");
      await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), body));
      Global::data().userDevice = DeviceResp();
    }
    start(QStringLiteral("machine-A"));
    _context->user->regUsername(QStringLiteral("shared"), QStringLiteral("pw123456"), true);
    QTRY_VERIFY(_context->user->userSession().list && _context->user->userSession().list->size() == 2);
    QTRY_VERIFY(_context->user->userInfo().eid.has_value());

    const auto list = *_context->user->userSession().list;
    const auto mine = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.device->eid == _context->user->userInfo().eid; });
    const auto other = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.device->eid != _context->user->userInfo().eid; });
    QVERIFY(mine != list.end() && other != list.end());

    // This device while another is signed in: the notice, and nothing is sent.
    const int loginsBefore = _sim->requestCount(QStringLiteral("/v1/user/login"));
    _context->user->kickDevice(*mine);
    QTRY_COMPARE(ui().alerts.size(), 2);
    QCOMPARE(ui().alerts.at(1).content, S::current().otherDeviceMsg());
    QVERIFY(ui().alerts.at(0).content.startsWith(QStringLiteral("ID\n")));
    QVERIFY(ui().alerts.at(0).content.contains(QStringLiteral("\n\n系统型号\n")));
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), loginsBefore);

    // Another device: removed by its eid, then the user and sessions reload.
    _context->user->kickDevice(*other);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 1);
    QCOMPARE(lastBody(QStringLiteral("/v1/user/kick_device")), Json::object({{"eid", *other->device->eid}}));
    QTRY_VERIFY(_context->user->userSession().list->size() == 1);

    // Now only this device: signing it out sends the logout.
    _context->user->kickDevice(_context->user->userSession().list->first());
    QTRY_COMPARE(lastBody(QStringLiteral("/v1/user/login"))["loginType"], Json("logout"));
  }

  // A session without a device number is never this device, even when this device has none
  // either: pressing its red "Remove device" asks to remove it, never to sign out.
  void aSessionWithoutADeviceNumberIsAnotherDevice()
  {
    start();
    Global::data().userInfo.eid = std::nullopt;
    UserSessionData session;
    session.device = DeviceResp();
    QVERIFY(!_context->user->isThisDevice(session));
    ui().alertAnswers << false;
    _context->user->kickDevice(session);
    QTRY_COMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, S::current().kickOut());
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 0); // cancelled
  }

  void updateCheck_data()
  {
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("malformedFeed");
    QTest::addColumn<bool>("openPage"); // the answer to the release dialog
    QTest::newRow("latest") << false << false << false << false;
    QTest::newRow("available") << true << false << false << true;
    QTest::newRow("forced, the release dialog cancelled") << true << true << false << false;
    QTest::newRow("a malformed feed") << true << false << true << false;
  }

  // The silent check (the home page's) leaves the loading indicator alone, also when it fails:
  // another request may be showing it.
  void silentUpdateCheckLeavesTheLoadingIndicator_data()
  {
    QTest::addColumn<bool>("fails");
    QTest::newRow("answered") << false;
    QTest::newRow("failed") << true;
  }

  void silentUpdateCheckLeavesTheLoadingIndicator()
  {
    QFETCH(bool, fails);
    start();
    if (fails) {
      ServiceSimulator::Fault refusal;
      refusal.kind = ServiceSimulator::Fault::Status;
      refusal.status = 501;
      _sim->setFault(QStringLiteral("/v1/android/version"), refusal);
    }
    const int dismissedBefore = ui().loadingDismissed;
    _context->user->getUpdate(false);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/android/version")), 1);
    QTRY_COMPARE(api().pendingRequests(), 0);
    QTest::qWait(20);
    QCOMPARE(ui().loadingDismissed, dismissedBefore);
    QVERIFY(ui().toasts.isEmpty());
  }

  // The version check, then the feed of the update facility: its newest release for this
  // system is offered with its notes, and OK opens its download page in the browser.
  void updateCheck()
  {
    QFETCH(bool, available);
    QFETCH(bool, force);
    QFETCH(bool, malformedFeed);
    QFETCH(bool, openPage);
    LogCapture log("velka.update");
    start();
    _sim->setUpdate(available, force, QStringLiteral("Faster connects"));
    if (malformedFeed) {
      ServiceSimulator::Fault garbage;
      garbage.kind = ServiceSimulator::Fault::Garbage;
      _sim->setFault(QStringLiteral("/appcast"), garbage);
    }
    ui().alertAnswers << true << openPage;
    _context->user->getUpdate(true);
    if (!available) {
      QTRY_COMPARE(ui().toasts, QStringList{S::current().latest()});
      return;
    }
    QTRY_VERIFY(!ui().alerts.isEmpty());
    const auto alert = ui().alerts.first();
    QCOMPARE(alert.content, QStringLiteral("Faster connects"));
    QCOMPARE(alert.cancelText, force ? QString() : S::current().cancel());
    QCOMPARE(alert.dismissible, !force);
    QTRY_COMPARE(Updater::feed().toString(), _sim->baseUrl() + QStringLiteral("/appcast?osType=Windows"));
    QCOMPARE(lastBody(QStringLiteral("/v1/android/version"))["flavor"], Json("windows"));

    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/appcast")), 1);
    for (const auto &r : _sim->requests()) {
      if (r.path == QLatin1String("/appcast")) QCOMPARE(r.query, QStringLiteral("osType=Windows"));
    }
    if (malformedFeed) {
      QTRY_COMPARE(log.count(QStringLiteral("the update feed is malformed")), 1);
      QCOMPARE(ui().alerts.size(), 1);
      QVERIFY(ui().toasts.isEmpty());
      QVERIFY(ui().openedUrls.isEmpty());
      return;
    }
    // The feed also lists a newer release for another system and an older one for this.
    QTRY_COMPARE(ui().alerts.size(), 2);
    const auto release = ui().alerts.at(1);
    QCOMPARE(release.title, QStringLiteral("Velka VPN 9.9.0"));
    QCOMPARE(release.content, QStringLiteral("Velka VPN 9.9.0\nFaster connects")); // the HTML notes as text
    QCOMPARE(release.okText, S::current().updateNow());
    QCOMPARE(release.cancelText, S::current().cancel());
    // The dialog's answer is acted on at once.
    QCOMPARE(ui().openedUrls, openPage ? QList<QUrl>{QUrl(_sim->baseUrl() + QStringLiteral("/download/windows"))} : QList<QUrl>());
    QVERIFY(ui().toasts.isEmpty());
  }

  void expiryDialogLeadsToPlans()
  {
    ui().alertAnswers << false << true;
    _context->user = new UserLogic(api(), environment(QStringLiteral("m")));
    wire();
    _context->user->checkVip();
    _context->user->checkVip();
    QTRY_COMPARE(ui().alerts.size(), 2);
    QCOMPARE(ui().alerts.first().title, S::current().expireTitle());
    QCOMPARE(ui().routes, QStringList{QStringLiteral("push /vip")});
  }

  void plansSplitIntoTwoTiersAndPay()
  {
    start();
    QTRY_VERIFY(!_context->vip->sVipList().isEmpty());
    for (const auto &plan : _context->vip->sVipList()) QCOMPARE(plan.level, std::optional<qint64>(3));
    for (const auto &plan : _context->vip->vipList()) QVERIFY(plan.level != std::optional<qint64>(3));
    QCOMPARE(Global::data().sVipList, _context->vip->sVipList());

    _context->vip->pay(QStringLiteral("alipay")); // nothing picked yet: no price id
    QTRY_COMPARE(ui().loadingDismissed, 1);
    QCOMPARE(keysOf(lastBody(QStringLiteral("/v2/order/create/epay"))),
             QStringList({"payFrom", "payType", "userId", "returnUrl", "priceId", "device"}));
    QVERIFY(lastBody(QStringLiteral("/v2/order/create/epay"))["priceId"].is_null());

    _context->vip->toPay(_context->vip->vipList().first());
    QCOMPARE(ui().routes.last(), QStringLiteral("push /pay"));
    _context->vip->pay(QStringLiteral("wxpay"));
    QTRY_COMPARE(ui().openedUrls.size(), 1);
    const Json order = lastBody(QStringLiteral("/v2/order/create/epay"));
    QCOMPARE(order["payType"], Json("wxpay"));
    QCOMPARE(order["device"], Json("mobile"));
    QCOMPARE(order["payFrom"], Json(""));
    QCOMPARE(order["priceId"], Json(*_context->vip->vipList().first().id));
    QVERIFY(ui().openedUrls.last().toString().startsWith(_sim->pagesUrl() + QStringLiteral("/pay/")));
    QCOMPARE(ui().alerts.last().content, S::current().payBrowserTips());
  }

  void priceText()
  {
    QCOMPARE(VipLogic::_formatPrice(20.0), QStringLiteral("20"));
    QCOMPARE(VipLogic::_formatPrice(19.9), QStringLiteral("19.90"));
    QCOMPARE(VipLogic::_formatPrice(0.5), QStringLiteral("0.50"));
    QCOMPARE(VipLogic::_formatPrice(std::nullopt), QString());
    QCOMPARE(VipLogic::_formatPrice(1e9), QStringLiteral("1000000000"));
    // Not a price: a dash, never what an out-of-range cast makes of it.
    for (double wrong : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 1e300, 1e10, -5.0})
      QCOMPARE(VipLogic::_formatPrice(wrong), QStringLiteral("-"));
  }

  void groupsLoadAndTheSelectionFollows()
  {
    NodeData gone;
    gone.id = 987654;
    Global::data().selectNode = gone;
    start();
    newNode();
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    const GroupData &first = _context->node->groupList().first();
    QCOMPARE(_context->node->selectNode()->id, first.nodeList->first().id); // the old node is gone
    QCOMPARE(_context->node->selectNode()->groupName, first.name);
    QCOMPARE(Global::data().selectNode, _context->node->selectNode());
  }

  void groupMatching_data()
  {
    QTest::addColumn<GroupList>("groups");
    QTest::addColumn<bool>("fails");        // the request fails (a reply that is no envelope)
    QTest::addColumn<qint64>("selectedId"); // the stored selection; 0: nothing selected
    QTest::addColumn<qint64>("expectedId"); // 0: no selection
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedGroup");
    QTest::addColumn<bool>("listStored");
    QTest::addColumn<bool>("notified");

    const QList<NodeSpec> europe{{11, "Paris"}, {12, "Berlin"}};
    const QList<NodeSpec> asia{{21, "Tokyo"}};
    const GroupList two = QList<GroupSpec>{{"Europe", europe}, {"Asia", asia}};
    const GroupList twice = QList<GroupSpec>{{"Europe", europe}, {"Favourites", QList<NodeSpec>{{11, "Paris"}}}};
    const GroupList firstEmpty = QList<GroupSpec>{{"Empty", QList<NodeSpec>{}}, {"Asia", asia}};
    const GroupList firstBare = QList<GroupSpec>{{"Bare", std::nullopt}, {"Asia", asia}};
    const GroupList none = QList<GroupSpec>{};
    // clang-format off
    QTest::newRow("the selection is listed: the fresh record")
        << two << false << qint64(21) << qint64(21) << "Tokyo" << "Asia" << true << true;
    QTest::newRow("listed twice: the last one wins")
        << twice << false << qint64(11) << qint64(11) << "Paris" << "Favourites" << true << true;
    QTest::newRow("the selection is gone: the first node")
        << two << false << qint64(99) << qint64(11) << "Paris" << "Europe" << true << true;
    QTest::newRow("nothing selected yet: the first node")
        << two << false << qint64(0) << qint64(11) << "Paris" << "Europe" << true << true;
    QTest::newRow("the first group is empty: the selection stays")
        << firstEmpty << false << qint64(99) << qint64(99) << "stored" << "old group" << true << false;
    QTest::newRow("the first group has no node list: no selection")
        << firstBare << false << qint64(99) << qint64(0) << "" << "" << true << true;
    QTest::newRow("an empty list: the selection stays")
        << none << false << qint64(99) << qint64(99) << "stored" << "old group" << true << false;
    QTest::newRow("a null list changes nothing")
        << GroupList() << false << qint64(99) << qint64(99) << "stored" << "old group" << false << false;
    QTest::newRow("a failed request changes nothing")
        << two << true << qint64(99) << qint64(99) << "stored" << "old group" << false << false;
    // clang-format on
  }

  // How the stored selection follows a freshly loaded group list.
  void groupMatching()
  {
    QFETCH(GroupList, groups);
    QFETCH(bool, fails);
    QFETCH(qint64, selectedId);
    QFETCH(qint64, expectedId);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedGroup);
    QFETCH(bool, listStored);
    QFETCH(bool, notified);
    const QList<GroupData> previous{group("previous", QList<NodeData>{node(99, "stored", "old group")})};
    Global::data().groupList = previous;
    Global::data().selectNode = selectedId ? std::optional<NodeData>(node(selectedId, "stored", "old group")) : std::nullopt;
    _sim->setGroups(served(groups));
    if (fails) {
      ServiceSimulator::Fault garbage;
      garbage.kind = ServiceSimulator::Fault::Garbage;
      _sim->setFault(QStringLiteral("/v2/vpn/group/list"), garbage);
    }

    newNode(); // loads the groups at once; the list needs no session
    int changes = 0;
    QObject listening; // the connection ends with the test's locals it reads
    connect(_context->node, &NodeLogic::changed, &listening, [&] { ++changes; });
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v2/vpn/group/list")), 1);
    QTRY_COMPARE(api().pendingRequests(), 0); // the reply has been handled

    const std::optional<NodeData> selected = _context->node->selectNode();
    QCOMPARE(selected.has_value(), expectedId != 0);
    if (selected) {
      QCOMPARE(selected->id, std::optional<qint64>(expectedId));
      QCOMPARE(selected->name, std::optional<QString>(expectedName));
      QCOMPARE(selected->groupName, std::optional<QString>(expectedGroup));
    }
    QCOMPARE(Global::data().selectNode, selected);
    QCOMPARE(Global::data().groupList, listStored ? stored(groups) : previous);
    QCOMPARE(_context->node->groupList(), Global::data().groupList);
    QCOMPARE(changes > 0, notified);

    // What reaches the disk is the final state: the list and the choice in one profile.
    if (listStored) {
      SpUtil::flush().waitForFinished();
      QFile file(_home->home().preferencesPath());
      QVERIFY(file.open(QIODevice::ReadOnly));
      const Json profile = Json::parse(Json::parse(file.readAll().toStdString())["profile"].get<std::string>());
      const Json &choice = profile["selectNode"];
      QCOMPARE(choice.is_null() ? qint64(0) : choice["id"].get<qint64>(), expectedId);
      qsizetype nodes = 0;
      for (const Json &group : profile["groupList"])
        nodes += group.contains("nodeList") && group["nodeList"].is_array() ? qsizetype(group["nodeList"].size()) : 0;
      qsizetype expectedNodes = 0;
      for (const GroupData &group : Global::data().groupList) expectedNodes += group.nodeList ? group.nodeList->size() : 0;
      QCOMPARE(qsizetype(profile["groupList"].size()), Global::data().groupList.size());
      QCOMPARE(nodes, expectedNodes);
    }
  }

  // Every operation that shows the loading indicator or the connecting state, under each kind
  // of outcome a request can come to (the client's own matrix has every fault on every
  // endpoint): once it has settled, the indicator is closed, the screen is not left on
  // connecting, and a session is held (a rejected one has been replaced).
  void faultsLeaveNothingOpen_data()
  {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    const QStringList operations{"sign-in", "sign-up", "sign-out", "password", "update check", "pay", "connect"};
    const QStringList faults{"connect timeout", "hang",    "502",     "401 by status", "401 by envelope",
                             "204",             "garbage", "truncated", "20 MB"};
    for (const QString &operation : operations) {
      for (const QString &fault : faults) QTest::addRow("%s, %s", qPrintable(operation), qPrintable(fault)) << operation << fault;
    }
  }

  void faultsLeaveNothingOpen()
  {
    using Fault = ServiceSimulator::Fault;
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    HttpApi::Timing timing = SimulatorHome::quickTiming();
    // Short limits; the service takes a while to make a reply of 20 MB.
    timing.timeouts = {400ms, 400ms, fault == QLatin1String("20 MB") ? 5000ms : 400ms};
    timing.firstRepeat = 10ms;
    timing.secondRepeat = 20ms;
    _home.reset(); // one home at a time: its end resets the client's state
    _home = std::make_unique<SimulatorHome>(*_sim, timing);
    _sim->addAccount(QStringLiteral("steady"), QStringLiteral("steady-pw"), 2, QDateTime::currentMSecsSinceEpoch() + 86400000);
    start();
    if (QTest::currentTestFailed()) return;
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    QTRY_VERIFY(!node->groupList().isEmpty());
    QTRY_VERIFY(!_context->vip->vipList().isEmpty());
    node->setSelectNode(usableNodes().value(1));
    _context->vip->toPay(_context->vip->vipList().first());

    static const QMap<QString, QString> paths{{"sign-in", "/v1/user/login"},      {"sign-up", "/v1/user/login"},
                                              {"sign-out", "/v1/user/login"},     {"password", "/v1/user/set_password"},
                                              {"update check", "/v1/android/version"}, {"pay", "/v2/order/create/epay"},
                                              {"connect", "/v3/vpn/line/config/encry"}};
    Fault f;
    f.kind = Fault::Status;
    if (fault == QLatin1String("connect timeout")) Global::data().baseApiUrl = _silent->baseUrl();
    else if (fault == QLatin1String("hang")) f.kind = Fault::Hang;
    else if (fault == QLatin1String("401 by envelope")) f.kind = Fault::Code401;
    else if (fault == QLatin1String("garbage")) f.kind = Fault::Garbage;
    else if (fault == QLatin1String("truncated")) f.kind = Fault::Truncated;
    else if (fault == QLatin1String("20 MB")) f.kind = Fault::Huge;
    else f.status = fault.left(3).toInt();
    // A rejected session is rejected once: the new session the client then asks for is granted.
    if (fault.startsWith(QLatin1String("401"))) f.count = 1;
    if (fault != QLatin1String("connect timeout")) _sim->setFault(paths.value(operation), f);
    static int signUps = 0;

    ui().loadingShown = ui().loadingDismissed = 0;
    if (operation == QLatin1String("sign-in")) _context->user->regUsername(QStringLiteral("steady"), QStringLiteral("steady-pw"), true);
    else if (operation == QLatin1String("sign-up")) _context->user->regUsername(QStringLiteral("new-%1").arg(++signUps), QStringLiteral("new-pw-1"), false);
    else if (operation == QLatin1String("sign-out")) _context->user->logout();
    else if (operation == QLatin1String("password")) _context->user->modifyPassword(Global::data().password);
    else if (operation == QLatin1String("update check")) _context->user->getUpdate(true);
    else if (operation == QLatin1String("pay")) _context->vip->pay(QStringLiteral("alipay"));
    else node->start();

    if (operation == QLatin1String("connect")) QTRY_VERIFY_WITH_TIMEOUT(node->coreStatus() != CoreStatus::connecting, 15000);
    else QTRY_VERIFY_WITH_TIMEOUT(ui().loadingShown == 1 && ui().loadingDismissed == 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(api().pendingRequests(), 0, 15000);
    _sim->clearFaults();
    Global::data().baseApiUrl = _sim->baseUrl();
    QTest::qWait(50); // anything that follows the outcome
    QCOMPARE(ui().loadingDismissed, ui().loadingShown);
    QVERIFY2(node->coreStatus() != CoreStatus::connecting, qPrintable(coreStatusName(node->coreStatus())));
    QTRY_VERIFY(Global::data().token.has_value()); // a rejected session is replaced
    QTRY_COMPARE(api().pendingRequests(), 0);
  }

  void failedLineConfiguration_data()
  {
    QTest::addColumn<int>("fault");            // a ServiceSimulator::Fault::Kind; -1: none
    QTest::addColumn<bool>("aboveMembership"); // a node the device account's level may not use
    QTest::newRow("refused by the service") << -1 << true;
    QTest::newRow("HTTP 503") << int(ServiceSimulator::Fault::Status) << false;
    QTest::newRow("a reply that is no envelope") << int(ServiceSimulator::Fault::Garbage) << false;
  }

  // A line configuration that cannot be had ends the attempt: the screen shows the failure
  // beside the location and offers to connect again (the countdown stops), no core runs, and
  // nothing else is shown. A second press starts afresh and succeeds once the service is well.
  void failedLineConfiguration()
  {
    QFETCH(int, fault);
    QFETCH(bool, aboveMembership);
    start();
    newNode();
    _context->node->setSecondMs(30);
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    std::optional<NodeData> chosen;
    for (const auto &group : _context->node->groupList()) {
      for (const auto &node : group.nodeList.value_or(QList<NodeData>())) {
        if (node.id != -1 && (node.level.value_or(0) > 1) == aboveMembership && !chosen) chosen = node;
      }
    }
    QVERIFY(chosen);
    _context->node->setSelectNode(chosen);
    if (fault >= 0) {
      ServiceSimulator::Fault f;
      f.kind = ServiceSimulator::Fault::Kind(fault);
      f.status = 503;
      _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), f);
    }

    _context->node->start();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connecting);
    QTRY_COMPARE(_context->node->coreStatus(), CoreStatus::connectError);
    QCOMPARE(_context->node->desc(), std::optional<QString>(QStringLiteral("（") + S::current().connectFailed() + QStringLiteral("）")));
    const int delay = _context->node->delay();
    QTest::qWait(100); // three of the test's seconds: the countdown has stopped
    QCOMPARE(_context->node->delay(), delay);
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connectError);
    QVERIFY(!NativeUtil::hasCurrentCore());
    QVERIFY(ui().toasts.isEmpty());
    QVERIFY(ui().alerts.isEmpty());
    if (aboveMembership) return;

    _sim->clearFaults();
    _context->node->start();
    QTRY_COMPARE_WITH_TIMEOUT(_context->node->coreStatus(), CoreStatus::connected, 15000);
    QCOMPARE(_context->node->desc().value_or(QStringLiteral("<none>")), QString());
    _context->node->stop();
    QTRY_COMPARE(NativeUtil::currentState(), CoreStatus::disconnected);
  }

  // A failure that arrives after the user stopped the attempt, or after another began, leaves
  // the screen to them.
  void lateFailureOfAStoppedAttemptShowsNothing()
  {
    start();
    newNode();
    _context->node->setSecondMs(30);
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    ServiceSimulator::Fault hang;
    hang.kind = ServiceSimulator::Fault::Hang;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), hang);
    _context->node->start();
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    _context->node->stop();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QTRY_COMPARE(api().pendingRequests(), 0); // the hung request reaches its limits and fails
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QCOMPARE(_context->node->desc().value_or(QString()), QString());
  }

  void aStoppedAttemptStartsNoCore_data()
  {
    QTest::addColumn<bool>("overtaken"); // by a newer attempt rather than stopped
    QTest::newRow("stopped while the line is on its way") << false;
    QTest::newRow("overtaken by a newer attempt") << true;
  }

  // The line's reply lands after the user stopped (or pressed again): that attempt ends before
  // it starts a core; only the newest attempt, if any, connects.
  void aStoppedAttemptStartsNoCore()
  {
    QFETCH(bool, overtaken);
    start();
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    QTRY_VERIFY(!node->groupList().isEmpty());
    node->setSelectNode(usableNodes().first());
    ServiceSimulator::Fault slow;
    slow.kind = ServiceSimulator::Fault::Delay;
    slow.delayMs = 600;
    slow.count = 1;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), slow);
    node->start();
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    if (overtaken) {
      node->start();
      QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    } else {
      node->stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(api().pendingRequests(), 0, 10000); // the first attempt's line has landed
    QTest::qWait(1500); // past the second a start waits before its core begins
    QCOMPARE(cores(QCoreApplication::applicationPid()).size(), overtaken ? 1 : 0);
    QCOMPARE(node->coreStatus(), overtaken ? CoreStatus::connected : CoreStatus::disconnected);
    QCOMPARE(NativeUtil::currentState(), overtaken ? CoreStatus::connected : CoreStatus::disconnected);
  }

  // A switch of location whose line cannot be had ends the running core: the state held by the
  // core control (which a report sends) and its marker say so, not "connected".
  void aFailedSwitchLeavesNothingConnected()
  {
    start();
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    QTRY_VERIFY(!node->groupList().isEmpty());
    const QList<NodeData> usable = usableNodes();
    QVERIFY(usable.size() >= 2);
    node->setSelectNode(usable[0]);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QVERIFY(QFile::exists(NativeUtil::coreMarkerPath()));

    ServiceSimulator::Fault broken;
    broken.kind = ServiceSimulator::Fault::Status;
    broken.status = 503;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), broken);
    node->startNode(usable[1]);
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connectError, 15000);
    QCOMPARE(NativeUtil::currentState(), CoreStatus::disconnected);
    QVERIFY(!NativeUtil::hasCurrentCore());
    QVERIFY(!QFile::exists(NativeUtil::coreMarkerPath()));
    QTRY_VERIFY(cores(QCoreApplication::applicationPid()).isEmpty());
  }

  void connectRoad_data()
  {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("global");
    QTest::newRow("a node, smart mode") << false << false;
    QTest::newRow("the automatic node, global mode") << true << true;
  }

  // The whole road with the stand-in core: membership, countdown, the line configuration
  // fetched, decrypted, migrated and prepared, the core started, connected, then a stop.
  void connectRoad()
  {
    QFETCH(bool, automatic);
    QFETCH(bool, global);
    start();
    newNode();
    _context->node->setSecondMs(30);
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    _context->node->setIsGlobal(global);
    std::optional<NodeData> chosen;
    for (const auto &group : _context->node->groupList()) {
      for (const auto &node : group.nodeList.value_or(QList<NodeData>())) {
        if ((node.id == -1) == automatic && node.level.value_or(0) <= 1 && !chosen) chosen = node;
      }
    }
    QVERIFY(chosen);
    _context->node->setSelectNode(chosen);
    QList<int> delays;
    QObject listening; // the connection ends with the test's locals it reads
    connect(_context->node, &NodeLogic::changed, &listening, [&] {
      if (delays.isEmpty() || delays.last() != _context->node->delay()) delays << _context->node->delay();
    });
    ProcessManager::clearLogs();
    _context->node->start();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connecting);
    QTRY_COMPARE_WITH_TIMEOUT(_context->node->coreStatus(), CoreStatus::connected, 15000);
    // Connected means only that the process began; the core checks the configuration after that.
    QTRY_VERIFY2(!ProcessManager::getLogs().filter(QStringLiteral("velka_core started")).isEmpty(),
                 qPrintable(ProcessManager::getLogs().join(QLatin1Char('\n'))));
    const Json request = lastBody(QStringLiteral("/v3/vpn/line/config/encry"));
    QCOMPARE(keysOf(request), QStringList({"vpn_node", "version", "osType", "isSmart"}));
    QCOMPARE(request["isSmart"], Json(!global));
    QCOMPARE(request["version"], Json(5));
    QCOMPARE(request["vpn_node"]["id"], Json(*_context->node->selectNode()->id));
    if (automatic) QCOMPARE(_context->node->desc(), std::optional<QString>(QStringLiteral("（") + _context->node->lineName() + QStringLiteral("）")));
    else QCOMPARE(_context->node->desc().value_or(QStringLiteral("<none>")), QString());
    QVERIFY(!delays.isEmpty() && delays.first() == 3);

    _context->node->stop();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QTRY_COMPARE(NativeUtil::currentState(), CoreStatus::disconnected);
  }

  // The nodes the device account (level 1) may use, in list order.
  QList<NodeData> usableNodes() const
  {
    QList<NodeData> usable;
    for (const auto &group : _context->node->groupList()) {
      for (const auto &node : group.nodeList.value_or(QList<NodeData>())) {
        if (node.level.value_or(0) <= 1) usable << node;
      }
    }
    return usable;
  }

  // Another location while connected: connecting, then connected again with no disconnected
  // between (the replaced core's end was wanted), and one core afterwards. Opened from the
  // menu, the locations page has nothing below it: the home page replaces it.
  void switchingNodesWhileConnected()
  {
    start();
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    QTRY_VERIFY(!node->groupList().isEmpty());
    const QList<NodeData> usable = usableNodes();
    QVERIFY(usable.size() >= 2);
    node->setSelectNode(usable[0]);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QTRY_COMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    QList<CoreStatus> states;
    QObject listening; // the connection ends with the test's locals it reads
    connect(node, &NodeLogic::changed, &listening, [&] {
      if (states.isEmpty() || states.last() != node->coreStatus()) states << node->coreStatus();
    });
    ui().routeBelow = false;
    node->startNode(usable[1]);
    QCOMPARE(ui().routes.last(), QStringLiteral("replace /home"));
    QTRY_COMPARE_WITH_TIMEOUT(states.size() >= 3 ? states.last() : CoreStatus::none, CoreStatus::connected, 15000);
    QTest::qWait(200); // a late report of the replaced core's end would show here
    QCOMPARE(states, QList<CoreStatus>({CoreStatus::connected, CoreStatus::connecting, CoreStatus::connected}));
    QCOMPARE(node->selectNode()->id, usable[1].id);
    QTRY_COMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    ui().routeBelow = true;
    node->startNode(usable[0]);
    QCOMPARE(ui().routes.last(), QStringLiteral("pop"));
    QTRY_COMPARE_WITH_TIMEOUT(states.last(), CoreStatus::connected, 15000);
  }

  // A core that cannot be started is no connection: the attempt ends disconnected, logged.
  void coreThatCannotStartLeavesDisconnected()
  {
    start();
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    QTRY_VERIFY(!node->groupList().isEmpty());
    node->setSelectNode(usableNodes().first());
    // A file stands where the configuration's folder goes.
    const QString folder = QFileInfo(NativeUtil::configPath()).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogCapture log("velka.node");
    QList<CoreStatus> states;
    QObject listening; // the connection ends with the test's locals it reads
    connect(node, &NodeLogic::changed, &listening, [&] {
      if (states.isEmpty() || states.last() != node->coreStatus()) states << node->coreStatus();
    });
    node->start();
    QTRY_VERIFY_WITH_TIMEOUT(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("the core could not be started")), 15000);
    QTRY_COMPARE(node->coreStatus(), CoreStatus::disconnected);
    QCOMPARE(states, QList<CoreStatus>({CoreStatus::disconnected, CoreStatus::connecting, CoreStatus::disconnected}));
    QVERIFY(!NativeUtil::hasCurrentCore());
    QFile::remove(folder);
  }

  void connectWithoutMembershipOnlyShowsTheExpiryDialog()
  {
    start();
    newNode();
    UserResp expired = _context->user->userInfo();
    expired.level = 0;
    _context->user->setUserInfo(expired);
    ui().alertAnswers << false;
    _context->node->start();
    QTRY_COMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, S::current().expireTitle());
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 0);
    QVERIFY(_context->node->coreStatus() != CoreStatus::connecting);
  }

  void newMessageIsAnnouncedOnceAndTheBadgeClears()
  {
    start();
    QTRY_VERIFY(!_context->common->msgList().isEmpty());
    // The simulator's messages predate this first start: badge yes, announcement no.
    QVERIFY(_context->common->hasNewMessage());
    QVERIFY(ui().notices.isEmpty());

    _context->common->toMessage();
    QVERIFY(!_context->common->hasNewMessage());

    QTest::qWait(5);
    _sim->addMessage(QStringLiteral("Maintenance"), QStringLiteral("Tonight 02:00"));
    _context->common->getMessageList();
    QTRY_VERIFY(_context->common->hasNewMessage());
    QCOMPARE(ui().notices, QStringList{QStringLiteral("Maintenance|Tonight 02:00")});
    _context->common->getMessageList();
    QTest::qWait(200);
    QCOMPARE(ui().notices.size(), 1); // once per newest message
  }
};

QTEST_GUILESS_MAIN(TestControllers)
#include "test_controllers.moc"
