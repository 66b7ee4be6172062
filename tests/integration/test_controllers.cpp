#include <QtTest>

#include <nlohmann/json.hpp>

#include "common/global.h"
#include "common/nav_key.h"
#include "data/http_api.h"
#include "model/login_resp.h"
#include "util/sp_util.h"
#include "fake_ui_host.h"
#include "l10n/s.h"
#include "logic/common_logic.h"
#include "logic/node_logic.h"
#include "util/native_util.h"
#include "logic/user_logic.h"
#include "logic/vip_logic.h"
#include "platform/updater.h"
#include "service_simulator.h"
#include "test_support.h"

using namespace std::chrono_literals;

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

  std::unique_ptr<TempConfigHome> _home;
  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  std::unique_ptr<Context> _context;

  FakeUiHost &ui() { return _context->host; }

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
    _context->user = new UserLogic(environment(machineId));
    _context->vip = new VipLogic();
    _context->common = new CommonLogic(CommonLogic::Timing{0.001, {1000ms, 1000ms, 1000ms}, {}});
    QTRY_VERIFY(Global::data().token.has_value());
    QTRY_VERIFY(_context->user->userInfo().id.has_value());
  }

private Q_SLOTS:
  void initTestCase()
  {
    S::load(QStringLiteral("en"));
    _sim = new ServiceSimulator(this);
    QVERIFY(_sim->start(0, _tls.path()));
    HttpTransport::setExtraCaCertificates(QSslCertificate::fromPath(_sim->caPath()));
  }

  void init()
  {
    _home = std::make_unique<TempConfigHome>();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/data")));
    await(Global::init());
    Global::data().baseApiUrl = _sim->baseUrl();
    Global::data().baseApiUrlList = {_sim->baseUrl()};
    HttpApi::Timing timing;
    timing.timeouts = {1000ms, 1000ms, 1000ms};
    timing.firstRepeat = 10ms;
    timing.secondRepeat = 20ms;
    HttpApi::resetForTests(timing);
    _sim->clearFaults();
    _sim->clearRequests();
    _context = std::make_unique<Context>();
    NavKey::setContext(_context.get());
  }

  void cleanup()
  {
    QTRY_COMPARE(HttpApi::instance().pendingRequests(), 0); // replies in flight land first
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
    QFile file(_home->preferencesPath());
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

    QTest::qWait(550); // past the double-submit guard
    _context->user->regUsername(QStringLiteral("gold"), QStringLiteral("gold1234"), true);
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
    _context->user->modifyPassword(QStringLiteral("new-pass"));
    QTRY_COMPARE(ui().toasts, QStringList{S::current().setSuccess()});
    QCOMPARE(lastBody(QStringLiteral("/v1/user/set_password"))["oldPassword"], Json(old.toStdString()));
    QCOMPARE(Global::data().password, QStringLiteral("new-pass"));
  }

  void removingDevices()
  {
    _sim->addAccount(QStringLiteral("shared"), QStringLiteral("pw123456"), 2, QDateTime::currentMSecsSinceEpoch() + 86400000);
    // Another device signs in to the account first.
    {
      Json body = Json::object({{"loginType", "username"}, {"account", "shared"}, {"password", "pw123456"},
                                {"device", Json::object({{"uuid", "machine-B"}})}, {"referrer", "windows"}});
      Global::data().userDevice.uuid = QStringLiteral("machine-B");
      await(HttpApi::instance().post<LoginResp>(QStringLiteral("/v1/user/login"), body));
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

  void updateCheck_data()
  {
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("force");
    QTest::newRow("latest") << false << false;
    QTest::newRow("available") << true << false;
    QTest::newRow("forced") << true << true;
  }

  void updateCheck()
  {
    QFETCH(bool, available);
    QFETCH(bool, force);
    start();
    _sim->setUpdate(available, force, QStringLiteral("Faster connects"));
    _context->user->getUpdate(true);
    if (!available) {
      QTRY_COMPARE(ui().toasts, QStringList{S::current().latest()});
      return;
    }
    QTRY_COMPARE(ui().alerts.size(), 1);
    const auto alert = ui().alerts.first();
    QCOMPARE(alert.content, QStringLiteral("Faster connects"));
    QCOMPARE(alert.cancelText, force ? QString() : S::current().cancel());
    QCOMPARE(alert.dismissible, !force);
    QTRY_COMPARE(Updater::feed().toString(), _sim->baseUrl() + QStringLiteral("/appcast?osType=Windows"));
    QCOMPARE(lastBody(QStringLiteral("/v1/android/version"))["flavor"], Json("windows"));
    _sim->setUpdate(false, false, QString());
  }

  void expiryDialogLeadsToPlans()
  {
    ui().alertAnswers << false << true;
    _context->user = new UserLogic(environment(QStringLiteral("m")));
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
    QVERIFY(ui().openedUrls.last().toString().startsWith(_sim->baseUrl() + QStringLiteral("/pay/")));
    QCOMPARE(ui().alerts.last().content, S::current().payBrowserTips());
  }

  void priceText()
  {
    QCOMPARE(VipLogic::_formatPrice(20.0), QStringLiteral("20"));
    QCOMPARE(VipLogic::_formatPrice(19.9), QStringLiteral("19.90"));
    QCOMPARE(VipLogic::_formatPrice(0.5), QStringLiteral("0.50"));
    QCOMPARE(VipLogic::_formatPrice(std::nullopt), QString());
  }

  void groupsLoadAndTheSelectionFollows()
  {
    NodeData gone;
    gone.id = 987654;
    Global::data().selectNode = gone;
    start();
    _context->node = new NodeLogic();
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    const GroupData &first = _context->node->groupList().first();
    QCOMPARE(_context->node->selectNode()->id, first.nodeList->first().id); // the old node is gone
    QCOMPARE(_context->node->selectNode()->groupName, first.name);
    QCOMPARE(Global::data().selectNode, _context->node->selectNode());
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
    _context->node = new NodeLogic();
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
    connect(_context->node, &NodeLogic::changed, this, [&] {
      if (delays.isEmpty() || delays.last() != _context->node->delay()) delays << _context->node->delay();
    });
    _context->node->start();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connecting);
    QTRY_COMPARE_WITH_TIMEOUT(_context->node->coreStatus(), CoreStatus::connected, 15000);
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

  void connectWithoutMembershipOnlyShowsTheExpiryDialog()
  {
    start();
    _context->node = new NodeLogic();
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
