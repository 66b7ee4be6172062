#include <QtTest>

#include <functional>

#include <nlohmann/json.hpp>

#include "common/base_resp_error.h"
#include "common/transport_error.h"
#include "common/type_error.h"
#include "common/unexpected_status_error.h"
#include "control/base_url_check.h"
#include "control/message_center.h"
#include "data/http_api.h"
#include "data/http_api_records.h"
#include "data/service_api.h"
#include "model/group_resp.h"
#include "model/line_config_resp.h"
#include "model/login_resp.h"
#include "model/msg_resp.h"
#include "model/order_create_resp.h"
#include "model/update_resp.h"
#include "model/user_resp.h"
#include "model/user_session_resp.h"
#include "model/vip_resp.h"
#include "service_simulator.h"
#include "silent_listener.h"
#include "simulator_home.h"
#include "state/profile.h"
#include "test_support.h"

using Fault = ServiceSimulator::Fault;
using namespace std::chrono_literals;

// Every endpoint of the service against every way a reply can go wrong: the client neither
// crashes nor hangs, and each request ends in the outcome its failure calls for.
namespace {

// The account the matrix signs in to, written as the service's login takes it.
const char *const kAccount = "matrix";
const char *const kPassword = "matrix-pw1";
const char *const kMachine = "matrix-machine";

Json login(const char *type)
{
  Json body = Json::object();
  body["loginType"] = type;
  body["account"] = kAccount;
  body["password"] = kPassword;
  body["device"] = Json::object({{"uuid", kMachine}, {"osType", "windows"}});
  body["referrer"] = "windows";
  return body;
}

// What a request came to, in words a failure message can show.
QString outcomeOf(const std::exception_ptr &failure)
{
  if (!failure) return QStringLiteral("ok");
  try {
    std::rethrow_exception(failure);
  } catch (const TransportError &e) {
    switch (e.kind) {
    case TransportError::Kind::ConnectTimeout:
      return QStringLiteral("connect timeout");
    case TransportError::Kind::SendTimeout:
      return QStringLiteral("send timeout");
    case TransportError::Kind::ReceiveTimeout:
      return QStringLiteral("receive timeout");
    case TransportError::Kind::Connection:
      return QStringLiteral("connection error");
    case TransportError::Kind::BadStatus:
      return QStringLiteral("status %1").arg(e.status.value_or(-1));
    case TransportError::Kind::TooLarge:
      return QStringLiteral("reply too large");
    case TransportError::Kind::Refused:
      return QStringLiteral("refused");
    default:
      return QStringLiteral("transport error: ") + QString::fromUtf8(e.what());
    }
  } catch (const BaseRespError &e) {
    return QStringLiteral("refusal %1").arg(e.code.value_or(-999));
  } catch (const UnexpectedStatusError &e) {
    return QString::fromUtf8(e.what());
  } catch (const TypeError &) {
    return QStringLiteral("type error");
  } catch (const std::exception &e) {
    return QStringLiteral("other: ") + QString::fromUtf8(e.what());
  }
  return QStringLiteral("unknown");
}

struct Column
{
  const char *name;
  std::optional<Fault> fault; // none: the connect limit (the base URL is a silent listener)
  QString outcome;            // what a request comes to
  int networkFailures;        // the client's count of network failures afterwards
  bool rejectsSession;        // the stored session is dropped and a new one asked for
  bool probeSucceeds;         // for "/app/config": the base-URL probe still takes the reply
  // The service takes a while to make a reply of several MB (longer under the sanitizers): the
  // client's own receive limit rather than the tests' 400 ms, so that every attempt gets as far
  // as the size cap.
  bool slowReply = false;
};

Fault make(Fault::Kind kind, int status = 0, QByteArray contentType = {})
{
  Fault f;
  f.kind = kind;
  f.status = status;
  f.contentType = std::move(contentType);
  return f;
}

Fault trickle()
{
  Fault f = make(Fault::Trickle);
  f.delayMs = 100; // under every idle limit: only the deadline of the whole attempt ends it
  return f;
}

Fault huge(Fault::Kind kind, qsizetype bytes)
{
  Fault f = make(kind);
  f.hugeBytes = bytes;
  return f;
}

// A redirect to another origin: the same host, another port (nothing listens there, so a client
// that followed it would get a connection error instead).
Fault redirectElsewhere()
{
  Fault f = make(Fault::Redirect, 307);
  f.msg = QStringLiteral("https://127.0.0.1:1/elsewhere");
  return f;
}

QList<Column> columns()
{
  return {
      {"connect timeout", std::nullopt, "connect timeout", 1, false, false},
      {"hang", make(Fault::Hang), "receive timeout", 1, false, false},
      {"reset", make(Fault::Close), "connection error", 1, false, false},
      {"500", make(Fault::Status, 500), "status 500", 1, false, false},
      {"502", make(Fault::Status, 502), "status 502", 1, false, false},
      {"401 by status", make(Fault::Status, 401), "status 401", 0, true, false},
      {"401 by envelope", make(Fault::Code401), "refusal 401", 0, true, false},
      {"204", make(Fault::Status, 204), "Unexpected status code: 204", 0, false, false},
      {"garbage", make(Fault::Garbage), "type error", 0, false, false},
      // An envelope in the clear is read (decryption gives the text back); labelled as JSON,
      // the body arrives as an object, not as the text an envelope is.
      {"JSON in the clear", make(Fault::PlainJson), "ok", 0, false, true},
      {"JSON object", make(Fault::PlainJson, 0, "application/json"), "type error", 0, false, true},
      {"truncated", make(Fault::Truncated), "connection error", 1, false, false},
      {"trickle", trickle(), "receive timeout", 1, false, false},
      {"4.5 MB announced", huge(Fault::Huge, 4608 * 1024), "reply too large", 1, false, false, true},
      {"64 MB unannounced", huge(Fault::HugeStream, 64 * 1024 * 1024), "reply too large", 1, false, false, true},
      {"redirect elsewhere", redirectElsewhere(), "refused", 1, false, false},
  };
}

} // namespace

class TestFaultMatrix : public QObject
{
  Q_OBJECT

  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  SilentListener *_silent = nullptr;
  std::unique_ptr<SimulatorHome> _home;
  int _sessionsRejected = 0;
  int _elsewhere = 0;
  // What the requests need from the service, read once.
  qint64 _userId = 0;
  qint64 _priceId = 0;
  Json _node;

  HttpApi &api() { return _home->api(); }

  void newHome(bool slowReply = false)
  {
    HttpApi::Timing timing = SimulatorHome::fastTiming();
    if (slowReply) {
      timing.timeouts.receive = timing.reportReceive = 10s;
      timing.timeouts.total = timing.reportTotal = 30s;
    }
    _home.reset(); // one home at a time: its end resets the client's state
    _home = std::make_unique<SimulatorHome>(*_sim, timing);
    _sessionsRejected = 0;
    HttpApi::Hooks hooks;
    // As the account's owner does: the rejected session is dropped.
    hooks.sessionRejected = [this] {
      ++_sessionsRejected;
      Profile::data().account.token.reset();
    };
    api().setHooks(std::move(hooks)); // no base-URL check: a failure stays the request's own
    Profile::data().account.userDevice.uuid = QString::fromLatin1(kMachine);
    Profile::data().account.token = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), login("username"))).token;
  }

  // The request to each endpoint, as the client makes it; each succeeds against a well service.
  using Call = std::function<QCoro::Task<>(TestFaultMatrix &)>;
  template<class T> static Call get(const char *path)
  {
    return [path](TestFaultMatrix &t) -> QCoro::Task<> { co_await t.api().get<T>(QString::fromLatin1(path)); };
  }
  template<class T> static Call post(const char *path, std::function<Json(TestFaultMatrix &)> body = {})
  {
    return [path, body](TestFaultMatrix &t) -> QCoro::Task<> {
      if (body)
        co_await t.api().post<T>(QString::fromLatin1(path), body(t));
      else
        co_await t.api().post<T>(QString::fromLatin1(path));
    };
  }

  static QList<std::pair<const char *, Call>> endpoints()
  {
    return {
        {"/app/message/list", get<MsgResp>("/app/message/list")},
        {"/v1/user", get<UserResp>("/v1/user")},
        {"/v1/user/user_session", get<UserSessionResp>("/v1/user/user_session")},
        {"/v1/plan/price", get<VipResp>("/v1/plan/price")},
        {"/v1/user/login", post<LoginResp>("/v1/user/login", [](TestFaultMatrix &) { return login("username"); })},
        {"/v1/user/set_password", post<std::optional<QString>>("/v1/user/set_password",
                                                               [](TestFaultMatrix &) {
                                                                 return Json{{"oldPassword", kPassword}, {"password", kPassword}};
                                                               })},
        {"/v1/user/kick_device", post<QString>("/v1/user/kick_device",
                                               [](TestFaultMatrix &t) {
                                                 // A device signed in elsewhere, to be removed.
                                                 const qint64 eid = t._sim->signInElsewhere(
                                                     QString::fromLatin1(kAccount), QStringLiteral("elsewhere-%1").arg(++t._elsewhere),
                                                     QStringLiteral("android"));
                                                 return Json{{"eid", eid}};
                                               })},
        {"/v1/user/report_log",
         [](TestFaultMatrix &t) -> QCoro::Task<> {
           co_await ServiceApi::reportLog(t.api(), QStringLiteral("a log line\n"), 7, QStringLiteral("Tokyo"), std::nullopt,
                                          QStringLiteral("connected"));
         }},
        {"/v1/android/version",
         post<UpdateResp>("/v1/android/version",
                          [](TestFaultMatrix &) {
                            return Json{{"appVersion", "1.0.0"}, {"appBuild", 100}, {"flavor", "windows"}, {"osType", "windows"}};
                          })},
        {"/v2/vpn/group/list", post<GroupResp>("/v2/vpn/group/list")},
        {"/v3/vpn/line/config/encry",
         post<LineConfigResp>("/v3/vpn/line/config/encry",
                              [](TestFaultMatrix &t) {
                                return Json{{"vpn_node", t._node}, {"version", 5}, {"osType", "windows"}, {"isSmart", true}};
                              })},
        {"/v2/order/create/epay", post<OrderCreateResp>("/v2/order/create/epay",
                                                        [](TestFaultMatrix &t) {
                                                          return Json{{"payFrom", ""},   {"payType", "alipay"},   {"userId", t._userId},
                                                                      {"returnUrl", ""}, {"priceId", t._priceId}, {"device", "mobile"}};
                                                        })},
    };
  }

private Q_SLOTS:
  void initTestCase()
  {
    _sim = SimulatorHome::startTrusted(this, _tls.path());
    QVERIFY(_sim);
    _silent = new SilentListener(this);
    _sim->setMaxClient(1000); // the kick column leaves devices behind where its request failed
    _sim->addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), 2,
                     QDateTime::currentMSecsSinceEpoch() + 30LL * 86400000);

    newHome();
    _userId = await(api().get<UserResp>(QStringLiteral("/v1/user"))).id.value_or(0);
    const VipResp prices = await(api().get<VipResp>(QStringLiteral("/v1/plan/price")));
    QVERIFY(prices.list && !prices.list->isEmpty());
    _priceId = prices.list->first().id.value_or(0);
    for (const GroupData &group : await(api().post<GroupResp>(QStringLiteral("/v2/vpn/group/list"))).list.value_or(QList<GroupData>())) {
      for (const NodeData &node : group.nodeList.value_or(QList<NodeData>())) {
        if (_node.is_null() && node.id.value_or(-1) > 0 && node.level.value_or(0) <= 2) _node = node.toJson();
      }
    }
    QVERIFY(!_node.is_null());
    _home.reset();
  }

  void cleanup()
  {
    _sim->clearFaults();
    if (_home) QTRY_COMPARE(api().pendingRequests(), 0);
    _home.reset();
  }

  void everyEndpointUnderEveryFault_data()
  {
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("column");
    const auto eps = endpoints();
    const auto cols = columns();
    for (int e = 0; e < eps.size(); ++e) {
      for (int c = 0; c < cols.size(); ++c)
        QTest::addRow("%s, %s", eps[e].first, cols[c].name) << e << c;
    }
  }

  void everyEndpointUnderEveryFault()
  {
    QFETCH(int, endpoint);
    QFETCH(int, column);
    const auto [path, call] = endpoints().at(endpoint);
    const Column col = columns().at(column);
    newHome(col.slowReply);
    if (col.fault)
      _sim->setFault(QString::fromLatin1(path), *col.fault);
    else
      Profile::data().service.baseApiUrl = _silent->baseUrl();
    const std::optional<QString> token = Profile::data().account.token;

    std::exception_ptr failure;
    try {
      await(call(*this));
    } catch (...) {
      failure = std::current_exception();
    }
    QCOMPARE(outcomeOf(failure), col.outcome);
    QCOMPARE(api().networkFailCount(), col.networkFailures);
    QCOMPARE(_sessionsRejected, col.rejectsSession ? 1 : 0);
    QCOMPARE(Profile::data().account.token, col.rejectsSession ? std::nullopt : token);
    QCOMPARE(api().pendingRequests(), 0);

    // The client goes on: the same request succeeds once the service is well again.
    _sim->clearFaults();
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    if (col.rejectsSession)
      Profile::data().account.token = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), login("username"))).token;
    await(call(*this));
    QCOMPARE(api().networkFailCount(), 0);
  }

  // The base-URL probe reads "/app/config" with a client of its own: every spoilt reply is a
  // failed probe, and the check ends with no working address (the only one is faulty).
  void configProbeUnderEveryFault_data()
  {
    QTest::addColumn<int>("column");
    const auto cols = columns();
    for (int c = 0; c < cols.size(); ++c)
      QTest::addRow("%s", cols[c].name) << c;
  }

  void configProbeUnderEveryFault()
  {
    QFETCH(int, column);
    const Column col = columns().at(column);
    _home.reset();
    _home = std::make_unique<SimulatorHome>(*_sim, SimulatorHome::fastTiming());
    if (col.fault)
      _sim->setFault(QStringLiteral("/app/config"), *col.fault);
    else
      Profile::data().service.baseApiUrl = _silent->baseUrl();
    Profile::data().service.baseApiUrlList = {Profile::data().service.baseApiUrl};
    const QString before = Profile::data().service.baseApiUrl;

    BaseUrlCheck::Timing timing;
    timing.scale = 0.001;
    timing.builtInBaseUrls = {}; // the probe's own limits; only the faulty address
    BaseUrlCheck common(Profile::holder().service(), {}, timing);
    common.startLoading();
    await(common.checkDomain(true));
    QCOMPARE(common.allDomainsFailed(), !col.probeSucceeds);
    QCOMPARE(Profile::data().service.baseApiUrl, before);
    if (col.probeSucceeds) QCOMPARE(Profile::data().service.baseApiUrlList, QStringList{_sim->baseUrl()});
  }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "test_fault_matrix.moc"
