#include <QtTest>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/base_resp_error.h"
#include "common/transport_error.h"
#include "common/unexpected_status_error.h"
#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/service_hooks.h"
#include "control/user_logic.h"
#include "data/http_api.h"
#include "data/http_api_records.h"
#include "data/service_api.h"
#include "data/tls_warm_up.h"
#include "log_capture.h"
#include "model/login_resp.h"
#include "model/msg_resp.h"
#include "model/update_resp.h"
#include "model/user_resp.h"
#include "service_simulator.h"
#include "silent_listener.h"
#include "simulator_home.h"
#include "state/profile.h"
#include "test_support.h"

using Fault = ServiceSimulator::Fault;
using namespace std::chrono_literals;

namespace {

BaseUrlCheck::Timing fastDomainTiming()
{
  BaseUrlCheck::Timing t;
  t.scale = 0.001;
  t.probeTimeouts = {400ms, 400ms, 400ms};
  return t;
}

Fault fault(Fault::Kind kind, int status = 0, int delayMs = 0, int count = -1)
{
  Fault f;
  f.kind = kind;
  f.status = status;
  f.delayMs = delayMs;
  f.count = count;
  return f;
}

Json anonymousLogin(const QString &uuid)
{
  Json body = Json::object();
  body["loginType"] = "anonymous";
  body["account"] = uuid.toStdString();
  body["device"] = Json::object({{"uuid", uuid.toStdString()}});
  body["referrer"] = "windows";
  return body;
}

// Runs a request and returns the exception it ended with (or nothing).
template<class T> std::exception_ptr failureOf(QCoro::Task<T> &&task)
{
  try {
    await(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

template<class E> const E *as(const std::exception_ptr &p, std::optional<E> &slot)
{
  try {
    if (p) std::rethrow_exception(p);
  } catch (const E &e) {
    slot = e;
  } catch (...) {
  }
  return slot ? &*slot : nullptr;
}

// Runs a request and notes how it ended (null: success), so that a test can bound how long it
// may take: a request that never ends would otherwise hold the test for good.
template<class T> QCoro::Task<> noteOutcome(QCoro::Task<T> request, std::optional<std::exception_ptr> *failure)
{
  try {
    co_await std::move(request);
    *failure = nullptr;
  } catch (...) {
    *failure = std::current_exception();
  }
}

std::optional<TransportError::Kind> transportKind(const std::exception_ptr &p)
{
  std::optional<TransportError> e;
  if (as(p, e)) return e->kind;
  return std::nullopt;
}

} // namespace

class TestHttpApi : public QObject
{
  Q_OBJECT

  std::unique_ptr<TempConfigHome> _home;
  QTemporaryDir _tls;
  QList<ServiceSimulator *> _sims;
  std::unique_ptr<HttpApi> _api;
  UserLogic *_user = nullptr;
  BaseUrlCheck *_common = nullptr;

  HttpApi &api() { return *_api; }

  // The controllers a test makes, wired to the client as the application root wires them.
  void wire() { _api->setHooks(serviceHooks(_user, _common)); }

  ServiceSimulator *newSim()
  {
    auto *sim = new ServiceSimulator(this);
    const QString dir = _tls.filePath(QString::number(_sims.size()));
    QDir().mkpath(dir);
    if (!sim->start(0, dir)) qFatal("the simulator did not start");
    _sims << sim;
    QList<QSslCertificate> cas;
    for (auto *s : _sims)
      cas += QSslCertificate::fromPath(s->caPath());
    HttpTransport::setExtraCaCertificates(cas);
    return sim;
  }

  ServiceSimulator *sim() { return _sims.first(); }

  void useBaseUrl(const QString &url, const QStringList &list = {})
  {
    Profile::data().service.baseApiUrl = url;
    Profile::data().service.baseApiUrlList = list.isEmpty() ? QStringList{url} : list;
  }

  // A session at the simulator, so that user endpoints answer.
  void signInAnonymously(const QString &uuid = QStringLiteral("machine-1"))
  {
    Profile::data().account.userDevice.uuid = uuid;
    const auto login = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(uuid)));
    Profile::data().account.token = login.token;
  }

private Q_SLOTS:
  void initTestCase() { newSim(); }

  void init()
  {
    _home = std::make_unique<TempConfigHome>();
    await(Profile::init());
    _api = std::make_unique<HttpApi>(Profile::holder(), SimulatorHome::fastTiming());
    for (auto *s : _sims) {
      s->clearFaults();
      s->clearRequests();
      s->setJsonStringReplies(false);
      s->setDomains({s->baseUrl()});
    }
    useBaseUrl(sim()->baseUrl());
  }

  void cleanup()
  {
    QTRY_COMPARE(api().pendingRequests(), 0); // replies in flight land first
    delete std::exchange(_common, nullptr);
    delete std::exchange(_user, nullptr);
    _api.reset();
    _home.reset();
  }

  void headersFollowTheStoredState_data()
  {
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("uuid");
    QTest::newRow("neither") << false << false;
    QTest::newRow("token only") << true << false;
    QTest::newRow("device only") << false << true;
    QTest::newRow("both") << true << true;
  }

  void headersFollowTheStoredState()
  {
    QFETCH(bool, token);
    QFETCH(bool, uuid);
    if (token) Profile::data().account.token = QString(); // an empty token still gives "Bearer "
    if (uuid) {
      Profile::data().account.userDevice.uuid = QStringLiteral("machine-東京");
      Profile::data().account.userDevice.osType = QStringLiteral("Windows");
    }
    failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    const auto headers = sim()->requests().last().headers;
    QCOMPARE(headers.value(QStringLiteral("version")), QStringLiteral("2.0"));
    QCOMPARE(headers.contains(QStringLiteral("authorization")), token);
    if (token) QCOMPARE(headers.value(QStringLiteral("authorization")).trimmed(), QStringLiteral("Bearer")); // the server trims the blank
    QCOMPARE(headers.contains(QStringLiteral("device")), uuid);
    if (uuid) {
      const QByteArray device = QByteArray::fromBase64(headers.value(QStringLiteral("device")).toLatin1());
      QCOMPARE(device, QByteArray::fromStdString(Profile::data().account.userDevice.toJson().dump()));
      QVERIFY(device.contains("machine-東京"));
    }
  }

  // Which failures the transport repeats (twice, so three attempts), and what the caller sees.
  void repetitions_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("error");
    // Qt itself sends a request again, once, when a reused connection turns out closed, so a
    // closed connection may show more attempts than the client's own three.

    QTest::newRow("503 repeats") << int(Fault::Status) << 503 << 3 << "transport";
    QTest::newRow("429 repeats") << int(Fault::Status) << 429 << 3 << "transport";
    QTest::newRow("520 repeats") << int(Fault::Status) << 520 << 3 << "transport";
    QTest::newRow("501 is final") << int(Fault::Status) << 501 << 1 << "transport";
    QTest::newRow("404 is final") << int(Fault::Status) << 404 << 1 << "transport";
    QTest::newRow("closed connection repeats") << int(Fault::Close) << 0 << 3 << "transport";
    QTest::newRow("no answer: receive timeout repeats") << int(Fault::Hang) << 0 << 3 << "transport";
    QTest::newRow("204 is an unexpected status") << int(Fault::Status) << 204 << 1 << "status";
    QTest::newRow("garbage body is a type error") << int(Fault::Garbage) << 0 << 1 << "type";
    QTest::newRow("code -1 is a refusal") << int(Fault::CodeMinus1) << 0 << 1 << "refusal";
  }

  // A reply nested hundreds of thousands of levels deep (a few hundred kilobytes) would exhaust
  // the stack when it is copied or read; the client measures it first and refuses it. Nesting
  // within the limit, and brackets inside strings, are read as usual.
  void deepNestingIsATypeError_data()
  {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("refused");
    const auto nested = [](int levels) {
      return QStringLiteral("{\"code\":0,\"msg\":\"ok\",\"data\":{\"list\":") + QString(levels, QLatin1Char('[')) +
             QString(levels, QLatin1Char(']')) + QStringLiteral("}}");
    };
    QTest::newRow("200,000 levels") << nested(200000) << true;
    QTest::newRow("one past the limit") << nested(128 - 1) << true; // the envelope and data add two levels
    QTest::newRow("at the limit") << nested(128 - 2) << false;
    QTest::newRow("brackets in a string") << QStringLiteral("{\"code\":0,\"msg\":\"") + QString(100000, QLatin1Char('[')) +
                                                 QStringLiteral("\",\"data\":{\"list\":[]}}")
                                          << false;
  }

  void deepNestingIsATypeError()
  {
    QFETCH(QString, body);
    QFETCH(bool, refused);
    Fault reply = fault(Fault::Body);
    reply.msg = body;
    sim()->setFault(QStringLiteral("/app/message/list"), reply);
    const auto failure = failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    std::optional<TypeError> type;
    if (refused) {
      QVERIFY(as(failure, type));
      QVERIFY(QString::fromUtf8(type->what()).contains(QStringLiteral("nests deeper")));
    } else {
      QVERIFY2(!as(failure, type) || !QString::fromUtf8(type->what()).contains(QStringLiteral("nests deeper")), type ? type->what() : "");
    }
  }

  void repetitions()
  {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(int, attempts);
    QFETCH(QString, error);
    sim()->setFault(QStringLiteral("/v1/user/login"), fault(Fault::Kind(kind), status));
    const auto failure = failureOf(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m"))));
    if (kind == Fault::Close)
      QVERIFY(sim()->requestCount(QStringLiteral("/v1/user/login")) >= attempts);
    else
      QCOMPARE(sim()->requestCount(QStringLiteral("/v1/user/login")), attempts);

    std::optional<TransportError> transport;
    std::optional<UnexpectedStatusError> unexpected;
    std::optional<TypeError> type;
    std::optional<BaseRespError> refusal;
    if (error == QLatin1String("transport")) {
      QVERIFY(as(failure, transport));
      if (status) QCOMPARE(transport->status, std::optional<int>(status));
      if (kind == Fault::Hang) QCOMPARE(int(transport->kind), int(TransportError::Kind::ReceiveTimeout));
    } else if (error == QLatin1String("status")) {
      QVERIFY(as(failure, unexpected));
      QCOMPARE(QString::fromUtf8(unexpected->what()), QStringLiteral("Unexpected status code: 204"));
    } else if (error == QLatin1String("type")) {
      QVERIFY(as(failure, type));
    } else {
      QVERIFY(as(failure, refusal));
      QCOMPARE(refusal->code, std::optional<qint64>(-1));
    }
  }

  // A server that sends a byte every 100 ms passes every idle limit: the deadline of the whole
  // attempt (1.5 s here) ends each attempt, and the request fails as a receive timeout.
  void tricklingReplyEndsAtItsDeadline()
  {
    signInAnonymously();
    sim()->setFault(QStringLiteral("/v1/user"), fault(Fault::Trickle, 0, 100));
    std::optional<std::exception_ptr> failure;
    QCoro::Task<> running = noteOutcome(api().get<UserResp>(QStringLiteral("/v1/user")), &failure);
    // Three attempts of 1.5 s; the whole reply would take about a minute.
    QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 15000);
    std::optional<TransportError> e;
    QVERIFY(as(*failure, e));
    QCOMPARE(e->kind, TransportError::Kind::ReceiveTimeout);
    QVERIFY2(QByteArray(e->what()).contains("the whole request took longer than 1500 ms"), e->what());
    QCOMPARE(sim()->requestCount(QStringLiteral("/v1/user")), 3);
  }

  void oversizedReplyFailsWithTheCap_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("length announced") << int(Fault::Huge) << qsizetype(4608 * 1024);
    QTest::newRow("no length, ended by the connection") << int(Fault::HugeStream) << qsizetype(64 * 1024 * 1024);
  }

  // A reply over the cap (4 MB) is aborted and fails as too large, once: the same request
  // would get the same reply. The client answers other requests meanwhile and afterwards.
  void oversizedReplyFailsWithTheCap()
  {
    QFETCH(int, kind);
    QFETCH(qsizetype, bytes);
    // The simulator takes a while to make such a reply (longer under the sanitizers): a receive
    // limit it cannot miss, so that every attempt gets as far as the cap.
    HttpApi::Timing timing = SimulatorHome::fastTiming();
    timing.timeouts.receive = 10s;
    timing.timeouts.total = 30s;
    _api = std::make_unique<HttpApi>(Profile::holder(), timing);
    signInAnonymously();
    Fault f = fault(Fault::Kind(kind));
    f.hugeBytes = bytes;
    // A POST: Qt itself sends a GET again when its connection closes early, which would blur
    // the count of attempts below.
    const QString path = QStringLiteral("/v1/android/version");
    sim()->setFault(path, f);
    const int before = sim()->requestCount(path);
    LogCapture log("velka.http");
    std::optional<std::exception_ptr> huge;
    std::optional<std::exception_ptr> other;
    const Json check{{"appVersion", "1.0.0"}, {"appBuild", 100}, {"flavor", "windows"}, {"osType", "windows"}};
    QCoro::Task<> first = noteOutcome(api().post<UpdateResp>(path, check), &huge);
    QCoro::Task<> second = noteOutcome(api().get<MsgResp>(QStringLiteral("/app/message/list")), &other);
    QTRY_VERIFY_WITH_TIMEOUT(huge.has_value() && other.has_value(), 15000);
    QVERIFY(!*other);
    std::optional<TransportError> e;
    QVERIFY(as(*huge, e));
    QCOMPARE(e->kind, TransportError::Kind::TooLarge);
    QVERIFY(e->isNetworkType()); // a domain that sends such replies does not serve the client
    QCOMPARE(sim()->requestCount(path), before + 1);
    QCOMPARE(log.count(QStringLiteral("reply too large")), 1);
    sim()->clearFaults();
    QVERIFY(await(api().get<UserResp>(QStringLiteral("/v1/user"))).id.has_value());
  }

  void redirectsStayWithinTheOrigin_data()
  {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("307 of a password change") << "/v1/user/set_password" << 307;
    QTest::newRow("308 of a sign-in") << "/v1/user/login" << 308;
    QTest::newRow("302 of a read") << "/v1/user" << 302;
  }

  // Qt sends the original headers along a redirect, and on 307/308 the body: a redirect to
  // another origin (here the same host on another port) is not followed, and nothing of the
  // request reaches the other server. One within the origin is followed.
  void redirectsStayWithinTheOrigin()
  {
    QFETCH(QString, path);
    QFETCH(int, status);
    signInAnonymously();
    const int before = sim()->requestCount(path);
    ServiceSimulator *elsewhere = _sims.size() > 1 ? _sims.at(1) : newSim();
    elsewhere->clearRequests();
    Fault f = fault(Fault::Redirect, status);
    f.msg = elsewhere->baseUrl() + path;
    sim()->setFault(path, f);
    const Json body =
        path.endsWith(QLatin1String("login")) ? anonymousLogin(QStringLiteral("machine-1")) : Json{{"oldPassword", "a"}, {"password", "b"}};
    const std::exception_ptr failure = path == QLatin1String("/v1/user") ? failureOf(api().get<UserResp>(path))
                                                                         : failureOf(api().post<std::optional<QString>>(path, body));
    QCOMPARE(transportKind(failure), TransportError::Kind::Refused);
    QTest::qWait(200); // anything on its way to the other server lands
    QCOMPARE(elsewhere->requests().size(), 0);
    QCOMPARE(sim()->requestCount(path), before + 1); // not repeated: the same request is sent the same way

    // Within the origin: followed, with the session.
    sim()->clearRequests();
    f.msg = sim()->baseUrl() + QStringLiteral("/v1/user?moved=1");
    f.count = 1;
    sim()->setFault(QStringLiteral("/v1/user"), f);
    QVERIFY(await(api().get<UserResp>(QStringLiteral("/v1/user"))).id.has_value());
    const auto requests = sim()->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.last().query, QStringLiteral("moved=1"));
    QVERIFY(requests.last().headers.value(QStringLiteral("authorization")).startsWith(QStringLiteral("Bearer ")));
  }

  // Plain http would carry the session and passwords in the clear: such a base URL is not sent
  // to at all, unless it is a loopback address.
  void plainHttpIsSentOnlyToLoopback()
  {
    SilentListener loopback;
    useBaseUrl(QStringLiteral("http://service.example.invalid"));
    const std::exception_ptr refused = failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    QCOMPARE(transportKind(refused), TransportError::Kind::Refused);

    useBaseUrl(loopback.plainBaseUrl());
    const std::exception_ptr sent = failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    QVERIFY(transportKind(sent) != TransportError::Kind::Refused);
    QVERIFY(loopback.connections() > 0);
  }

  void plainJsonEnvelopeIsAccepted()
  {
    sim()->setFault(QStringLiteral("/v1/user/login"), fault(Fault::PlainJson));
    const auto login = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m"))));
    QVERIFY(login.token && !login.token->isEmpty());
  }

  // Requests made while the TLS library is still being loaded on its thread (as the first ones
  // of a start are) wait for it and go through; so does one made after it has finished.
  void requestsWaitForTheTlsWarmUp()
  {
    auto warmUp = std::make_unique<TlsWarmUp>();
    auto first = api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m1")));
    auto second = api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m2")));
    QVERIFY(await(std::move(first)).token.has_value());
    QVERIFY(await(std::move(second)).token.has_value());
    QVERIFY(await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m3")))).token.has_value());
    warmUp.reset();
    QVERIFY(await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m4")))).token.has_value());
  }

  // Every reply of the simulator sets a cookie, as a CDN in front of the service does: the
  // client sends only its own headers, and the base-URL probe only "Cache-Control".
  void noCookieGoesBack()
  {
    signInAnonymously();
    failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    _common = new BaseUrlCheck(Profile::holder().service(), {}, fastDomainTiming());
    _common->startLoading();
    await(_common->checkDomain(true));
    await(_common->checkDomain(true));
    const auto requests = sim()->requests();
    QVERIFY(requests.size() >= 4);
    for (const auto &request : requests) {
      QVERIFY2(!request.headers.contains(QStringLiteral("cookie")), qPrintable(request.path));
      if (request.path == QLatin1String("/app/config")) {
        QStringList names = request.headers.keys();
        names.removeAll(QStringLiteral("host"));
        names.removeAll(QStringLiteral("connection"));
        names.removeAll(QStringLiteral("accept-encoding"));
        names.removeAll(QStringLiteral("accept-language"));
        names.removeAll(QStringLiteral("user-agent"));
        QCOMPARE(names, QStringList{QStringLiteral("cache-control")});
      }
    }
  }

  // The service may answer its encrypted envelope as a JSON string labelled JSON, in any case.
  void jsonLabelledReplyIsDecrypted_data()
  {
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("lower case") << QByteArray("application/json");
    QTest::newRow("mixed case with charset") << QByteArray("Application/JSON; charset=UTF-8");
    QTest::newRow("upper case") << QByteArray("APPLICATION/JSON");
  }

  void jsonLabelledReplyIsDecrypted()
  {
    QFETCH(QByteArray, contentType);
    sim()->setJsonStringReplies(true);
    Fault labelled = fault(Fault::Delay, 0, 0);
    labelled.contentType = contentType;
    sim()->setFault(QStringLiteral("/v1/user/login"), labelled);
    const auto login = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m"))));
    QVERIFY(login.token && !login.token->isEmpty());
  }

  // The first network failure is returned at once; the second has the base URL checked and
  // the request repeated once at the address then in use.
  void secondNetworkFailureMovesToAWorkingBaseUrl()
  {
    ServiceSimulator *a = sim();
    ServiceSimulator *b = _sims.size() > 1 ? _sims.at(1) : newSim();
    b->clearRequests();
    a->setDomains({a->baseUrl(), b->baseUrl()});
    _common = new BaseUrlCheck(Profile::holder().service(), {}, fastDomainTiming());
    _common->startLoading();
    wire();
    await(_common->checkDomain());
    QCOMPARE(Profile::data().service.baseApiUrlList, QStringList({a->baseUrl(), b->baseUrl()}));

    a->setFault(QStringLiteral("/v1/user/login"), fault(Fault::Status, 503));
    a->setFault(QStringLiteral("/app/config"), fault(Fault::Status, 503));
    const int probesBefore = a->requestCount(QStringLiteral("/app/config"));

    QVERIFY(failureOf(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m")))));
    QCOMPARE(api().networkFailCount(), 1);
    QCOMPARE(a->requestCount(QStringLiteral("/app/config")), probesBefore); // no check yet

    const auto login = await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m"))));
    QVERIFY(login.token);
    QCOMPARE(Profile::data().service.baseApiUrl, b->baseUrl());
    QCOMPARE(b->requestCount(QStringLiteral("/v1/user/login")), 1);
    QCOMPARE(api().networkFailCount(), 0);

    // A repeat that fails again is returned without a further check.
    b->setFault(QStringLiteral("/v1/user/login"), fault(Fault::Status, 502));
    a->clearFaults();
    a->setDomains({b->baseUrl(), a->baseUrl()});
    b->setDomains({b->baseUrl(), a->baseUrl()});
    QVERIFY(failureOf(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m")))));
    const int checksBefore = b->requestCount(QStringLiteral("/app/config"));
    QVERIFY(failureOf(api().post<LoginResp>(QStringLiteral("/v1/user/login"), anonymousLogin(QStringLiteral("m")))));
    QCOMPARE(b->requestCount(QStringLiteral("/app/config")), checksBefore + 1); // one forced check
    QCOMPARE(b->requestCount(QStringLiteral("/v1/user/login")), 1 + 3 * 3);     // two failures and the repeat
    QCOMPARE(api().networkFailCount(), 0);
  }

  // A rejected session is dropped and a device login follows; the request still fails.
  void rejectedSession_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withToken");
    QTest::newRow("HTTP 401 with a token") << int(Fault::Status) << true;
    QTest::newRow("envelope 401 with a token") << int(Fault::Code401) << true;
    QTest::newRow("HTTP 401 without a token") << int(Fault::Status) << false;
    QTest::newRow("envelope 401 without a token") << int(Fault::Code401) << false;
  }

  void rejectedSession()
  {
    QFETCH(int, kind);
    QFETCH(bool, withToken);
    UserLogic::Environment env;
    env.device = [] {
      return DeviceInfo::Description{QStringLiteral("pc"), QStringLiteral("Windows 11"), QStringLiteral("23H2"),
                                     QStringLiteral("machine-401")};
    };
    env.localeName = [] { return QStringLiteral("en_US"); };
    _user = new UserLogic(api(), Profile::holder().account(), env); // logs in as this device at once
    _user->startLoading();
    wire();
    QTRY_VERIFY(Profile::data().account.token.has_value());
    QTRY_COMPARE(sim()->requests().last().path, QStringLiteral("/v1/user"));
    if (!withToken) Profile::data().account.token.reset();
    const int loginsBefore = sim()->requestCount(QStringLiteral("/v1/user/login"));
    sim()->setFault(QStringLiteral("/app/message/list"), fault(Fault::Kind(kind), 401, 0, 1));

    const auto failure = failureOf(api().get<MsgResp>(QStringLiteral("/app/message/list")));
    QVERIFY(failure);
    std::optional<TransportError> transport;
    std::optional<BaseRespError> refusal;
    if (kind == Fault::Status)
      QCOMPARE(as(failure, transport)->status, std::optional<int>(401));
    else
      QCOMPARE(as(failure, refusal)->code, std::optional<qint64>(401));

    if (withToken) {
      // The token was dropped, and a device login brings a new one and reloads the user.
      QTRY_COMPARE(sim()->requestCount(QStringLiteral("/v1/user/login")), loginsBefore + 1);
      QTRY_VERIFY(Profile::data().account.token.has_value());
      QTRY_COMPARE(sim()->requests().last().path, QStringLiteral("/v1/user"));
    } else {
      QTest::qWait(50);
      QCOMPARE(sim()->requestCount(QStringLiteral("/v1/user/login")), loginsBefore);
      QVERIFY(!Profile::data().account.token);
    }
  }

  // A 401 that answers an older token (a sign-in happened while the request was out) keeps
  // the newer session.
  void rejectionOfAnOlderTokenKeepsTheNewSession()
  {
    _user = new UserLogic(api(), Profile::holder().account());
    _user->startLoading();
    wire();
    QTRY_VERIFY(Profile::data().account.token.has_value());
    QTRY_COMPARE(api().pendingRequests(), 0);
    sim()->setFault(QStringLiteral("/app/message/list"), fault(Fault::Status, 401, 0, 1));
    const int loginsBefore = sim()->requestCount(QStringLiteral("/v1/user/login"));
    auto request = api().get<MsgResp>(QStringLiteral("/app/message/list")); // leaves with the old token
    Profile::data().account.token = QStringLiteral("newer-session");
    QVERIFY(failureOf(std::move(request)));
    QCOMPARE(Profile::data().account.token, std::optional<QString>(QStringLiteral("newer-session")));
    QTest::qWait(50);
    QCOMPARE(sim()->requestCount(QStringLiteral("/v1/user/login")), loginsBefore);
  }

  void logUploadIsGzippedAndOrdered()
  {
    signInAnonymously();
    const QString log = QStringLiteral("line 1 東京\n").repeated(200);
    await(ServiceApi::reportLog(api(), log, 42, QStringLiteral("Tokyo"), std::nullopt, QStringLiteral("connected")));
    const Json body = Json::parse(sim()->requests().last().body.toStdString());
    QStringList keys;
    for (const auto &item : body.items())
      keys << QString::fromStdString(item.key());
    QCOMPARE(keys, QStringList({"logContent", "nodeName", "lineId", "vpnStatus", "networkType"}));
    QCOMPARE(body["networkType"], Json("windows"));
    QCOMPARE(QString::fromStdString(sim()->reports().last()["logContent"].get<std::string>()), log);
  }

  void requestLogRedactsCredentials()
  {
    LogCapture log("velka.http");
    Profile::data().account.userDevice.uuid = QStringLiteral("machine-redact");
    signInAnonymously(QStringLiteral("machine-redact"));
    Json body = Json::object({{"oldPassword", "OLD-SECRET"}, {"password", "NEW-SECRET"}});
    failureOf(api().post<std::optional<QString>>(QStringLiteral("/v1/user/set_password"), body));
    const QString all = log.lines().join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("/v1/user/set_password")));
    QVERIFY(all.contains(QStringLiteral("<redacted>")));
    QVERIFY(!all.contains(QStringLiteral("SECRET")));
    QVERIFY(!all.contains(*Profile::data().account.token));
    QVERIFY(!all.contains(QString::fromLatin1(QByteArray::fromStdString(Profile::data().account.userDevice.toJson().dump()).toBase64())));
    QVERIFY(!all.contains(Profile::data().account.password.isEmpty() ? QStringLiteral("\x01") : Profile::data().account.password));
  }
};

QTEST_GUILESS_MAIN(TestHttpApi)
#include "test_http_api.moc"
