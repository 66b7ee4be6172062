/*
 * Exercises the service simulator over real HTTPS, as a child process in the earlier tests and as
 * an object inside the test process in the last two. Requests go through fetch(), which blocks
 * until an answer is in; encrypted answers are then opened by envelope() and checked as JSON.
 * initTestCase() starts the child and leaves its address and TLS setup in _baseUrl and _ssl, which
 * the tests against the child read, so it has to succeed first. The record test passes reply data
 * through the client's model classes and back, and firstLoss() names the first key that did not
 * survive.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "data/encrypt_utils.h"
#include "model/config_data.h"
#include "model/device_resp.h"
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
#include "test_support.h"

namespace {

// The outcome of one request, copied out of the QNetworkReply so that it stays usable after that
// object is deleted.
struct Reply
{
  // False when the wait in fetch() ran out. `error` may then still be NoError, so a test that
  // cares has to look at this flag too.
  bool finished = false;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  // Stays 0 when no HTTP answer arrived, as after a failed handshake: the missing attribute
  // converts to 0.
  int status = 0;
  QByteArray body;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

QString simulatorProgram()
{
  return QDir(buildDir()).filePath(QStringLiteral("tools/service-sim/service-sim"));
}

// The system's CAs plus the simulator's own.
QSslConfiguration trusting(const QString &caPath)
{
  // A copy of the process default: the extra CA counts only for requests given the returned
  // configuration, so a request with the default one still distrusts the simulator.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  QList<QSslCertificate> cas = ssl.caCertificates();
  // fromPath() gives an empty list for a file that does not exist, so the simulator must have
  // written its CA before this runs; otherwise the mistake shows only later, as a failed
  // handshake.
  cas += QSslCertificate::fromPath(caPath);
  ssl.setCaCertificates(cas);
  return ssl;
}

// Sends one request and waits for its end, up to 30 seconds. The wait runs an event loop, so
// objects living in this thread go on working meanwhile.
Reply fetch(QNetworkAccessManager &nam, const QSslConfiguration &ssl, const QByteArray &method, const QString &url,
            const Headers &headers = {}, const QByteArray &body = {})
{
  QNetworkRequest request{QUrl(url)};
  request.setSslConfiguration(ssl);
  for (const auto &[name, value] : headers)
    request.setRawHeader(name, value);
  QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
  QSignalSpy finished(reply, &QNetworkReply::finished);
  Reply out;
  // A reply that has already finished will not emit the signal again, so its state is asked first;
  // waiting alone would then last the full 30 seconds.
  out.finished = reply->isFinished() || finished.wait(30000);
  out.error = reply->error();
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The body is read whatever the status, so an error answer's content is kept as well.
  out.body = reply->readAll();
  // The reply belongs to the manager until deleted; deleteLater() leaves the deletion to the event
  // loop, after Qt's own handling of the reply is over.
  reply->deleteLater();
  return out;
}

// Decrypts a reply body with the client's key pair for replies, then parses it. Text that is not
// JSON gives a discarded value instead of a parse exception, and is_object() is false for it.
Json envelope(const Reply &reply)
{
  const AesKeyPair pair = EncryptUtils::replyPair();
  const QByteArray plain = EncryptUtils::aesDecrypt(reply.body, pair.key, pair.iv);
  return Json::parse(plain.toStdString(), nullptr, false);
}

QByteArray jsonBody(const Json &json)
{
  return QByteArray::fromStdString(json.dump());
}

// The first place where `sent` holds something that `read` lacks or holds otherwise, as a
// path ("/list/0/vpn_line_list/1/conn_sni"); empty when every key sent comes back with its
// value. Values are compared as JSON text, so a number read back as a flag or a text differs.
QString firstLoss(const Json &sent, const Json &read, const QString &at = QString())
{
  // Only the keys of `sent` are walked, so keys that the record adds on its own are no loss. For
  // {"a":[1,2]} read back as {"a":[1,3]}, the path grows from "" to "/a" to "/a/1" and the result
  // is "/a/1: sent 2, read back as 3".
  if (sent.is_object()) {
    if (!read.is_object()) return at + QStringLiteral(": read back as ") + QString::fromStdString(read.dump());
    for (const auto &item : sent.items()) {
      const QString path = at + QLatin1Char('/') + QString::fromStdString(item.key());
      // Asked before at(), which would throw on an absent key and hide the path.
      if (!read.contains(item.key())) return path + QStringLiteral(": the record has no such key");
      const QString loss = firstLoss(item.value(), read.at(item.key()), path);
      if (!loss.isEmpty()) return loss;
    }
    return {};
  }
  if (sent.is_array()) {
    // Lengths must match in both directions, unlike the keys of an object: an element added by the
    // record counts as a loss. Elements are paired by index, so a changed order shows too.
    if (!read.is_array() || read.size() != sent.size()) return at + QStringLiteral(": read back as ") + QString::fromStdString(read.dump());
    for (size_t i = 0; i < sent.size(); ++i) {
      const QString loss = firstLoss(sent.at(i), read.at(i), at + QLatin1Char('/') + QString::number(i));
      if (!loss.isEmpty()) return loss;
    }
    return {};
  }
  // Scalars end up here, null included. Since the text decides, 1 and 1.0 differ, and null matches
  // nothing but null.
  if (sent.dump() == read.dump()) return {};
  return at + QStringLiteral(": sent ") + QString::fromStdString(sent.dump()) + QStringLiteral(", read back as ") +
         QString::fromStdString(read.dump());
}

// The client's record of a reply, read from the simulator's JSON and written again.
Json throughClientRecord(const QString &record, const Json &data)
{
  // A key survives only if fromJson() stores it and toJson() writes it under the same name, which
  // is what makes the round trip a check of both spellings.
  if (record == QLatin1String("ConfigData")) return ConfigData::fromJson(data).toJson();
  if (record == QLatin1String("MsgResp")) return MsgResp::fromJson(data).toJson();
  if (record == QLatin1String("UserResp")) return UserResp::fromJson(data).toJson();
  if (record == QLatin1String("UserSessionResp")) return UserSessionResp::fromJson(data).toJson();
  if (record == QLatin1String("VipResp")) return VipResp::fromJson(data).toJson();
  if (record == QLatin1String("LoginResp")) return LoginResp::fromJson(data).toJson();
  if (record == QLatin1String("UpdateResp")) return UpdateResp::fromJson(data).toJson();
  if (record == QLatin1String("GroupResp")) return GroupResp::fromJson(data).toJson();
  if (record == QLatin1String("LineConfigResp")) return LineConfigResp::fromJson(data).toJson();
  if (record == QLatin1String("OrderCreateResp")) return OrderCreateResp::fromJson(data).toJson();
  // An unknown record name gives null, which firstLoss() reports as "read back as null" for an
  // object, so a misspelt name in a data row fails instead of passing.
  return nullptr;
}

} // namespace

class TestServiceSim : public QObject
{
  Q_OBJECT

  QTemporaryDir _tls;
  // Declared after _tls and so destroyed before it: the directory with the certificates outlives
  // the process using it.
  QProcess _sim;
  // Scheme, host and port of the child; the tests append paths that bring their own leading slash.
  QString _baseUrl;
  QSslConfiguration _ssl;
  QNetworkAccessManager _nam; // only this manager trusts the simulator's CA

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY2(QFile::exists(simulatorProgram()), "tools/service-sim/service-sim is missing from the build tree");
    // The child's error output goes straight to the test's own, while its standard output stays
    // readable here for the line with the address.
    _sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 leaves the choice of a free port to the system, so parallel runs do not collide; the
    // real port is learned from the child's output.
    _sim.start(simulatorProgram(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-dir"), _tls.path()});
    QVERIFY(_sim.waitForStarted());
    // Ends on the first full line or on the child's exit, so a child that dies at once does not
    // cost the whole minute. In that case the line read is empty and the check of its prefix
    // fails.
    QTRY_VERIFY_WITH_TIMEOUT(_sim.canReadLine() || _sim.state() != QProcess::Running, 60000);
    const QByteArray line = _sim.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on https://127.0.0.1:"), line.constData());
    _baseUrl = QString::fromLatin1(line.mid(qstrlen("listening on ")));
    // Built only after the child has announced itself, because the CA file is loaded right here.
    _ssl = trusting(QDir(_tls.path()).filePath(QStringLiteral("ca.pem")));
  }

  void cleanupTestCase()
  {
    _sim.terminate();
    // Waits for the exit so that the child is gone before its TLS directory is removed.
    _sim.waitForFinished();
  }

  void helpExplainsFaultsAndAdmin()
  {
    QProcess help;
    help.start(simulatorProgram(), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished());
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char *needle : {"--port", "--tls-dir", "--fault", "--domains", "plain-json", "code-1", "/__admin/fault", "/__admin/clear"}) {
      QVERIFY2(text.contains(needle), needle);
    }
  }

  void configIsPlainJsonOverTrustedTls()
  {
    // Without the simulator's CA the handshake fails: the TLS is real.
    QNetworkAccessManager untrusting;
    // A manager of its own has no open connection to reuse, so this request has to go through a
    // handshake.
    const Reply refused = fetch(untrusting, QSslConfiguration::defaultConfiguration(), "GET", _baseUrl + QStringLiteral("/app/config"));
    QVERIFY(refused.finished);
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);

    const Reply reply = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/app/config"), {{"Cache-Control", "no-cache"}});
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    // Parsed directly, without envelope(): this answer is not encrypted.
    const Json json = Json::parse(reply.body.toStdString(), nullptr, false);
    QVERIFY2(json.is_object(), reply.body.constData());
    // -99 stands in for a missing code; it equals none of the codes expected in these tests, so an
    // absent key fails the comparison.
    QCOMPARE(json.value("code", -99), 0);
    // The simulator names itself as the only domain, so a client following this configuration
    // stays with it.
    QCOMPARE(json["data"]["domains"], Json::array({_baseUrl.toStdString()}));
    QCOMPARE(json["data"]["openAdAddress"], Json(_baseUrl.toStdString()));
  }

  void deviceLoginThenUser()
  {
    DeviceResp device;
    device.osType = QStringLiteral("Windows");
    device.uuid = QStringLiteral("smoke-machine-1");
    device.flavor = QStringLiteral("windows");
    // Base64 keeps the JSON within the characters that a header value may hold.
    const QByteArray deviceHeader = jsonBody(device.toJson()).toBase64();
    // The account of an anonymous sign-in is the device's uuid, the same text as in the
    // description sent along.
    const Json login = {{"loginType", "anonymous"}, {"account", "smoke-machine-1"}, {"device", device.toJson()}, {"referrer", "windows"}};

    const Reply loggedIn = fetch(_nam, _ssl, "POST", _baseUrl + QStringLiteral("/v1/user/login"),
                                 {{"version", "2.0"}, {"device", deviceHeader}, {"Content-Type", "application/json"}}, jsonBody(login));
    QVERIFY(loggedIn.finished);
    QCOMPARE(loggedIn.status, 200);
    const Json session = envelope(loggedIn);
    QVERIFY2(session.is_object(), loggedIn.body.constData());
    QCOMPARE(session.value("code", -99), 0);
    const std::string token = session["data"].value("token", std::string());
    QVERIFY(!token.empty());
    QVERIFY(!session["data"].value("realPassword", std::string()).empty());

    const Reply user = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/v1/user"),
                             {{"version", "2.0"}, {"Authorization", QByteArray("Bearer ") + token.c_str()}, {"device", deviceHeader}});
    QVERIFY(user.finished);
    const Json reply = envelope(user);
    QCOMPARE(reply.value("code", -99), 0);
    const UserResp info = UserResp::fromJson(reply["data"]);
    // The field is optional, so a status missing from the reply differs from 0 and fails here.
    QCOMPARE(info.status, std::optional<qint64>(0)); // a device account is not signed in
    QCOMPARE(info.level, qint64(1));
    // Milliseconds since the epoch. A missing expiry counts as 0, long past, and fails.
    QVERIFY(info.expireTime.value_or(0) > QDateTime::currentMSecsSinceEpoch());

    // The same request without the session is refused by envelope.
    const Reply anonymous = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/v1/user"), {{"version", "2.0"}});
    QCOMPARE(envelope(anonymous).value("code", -99), 401);
  }

  void statusFaultThroughAdmin()
  {
    // With a count of 1 the fault hits a single request, which lets the test see both the failure
    // and the recovery.
    const Json fault = {{"path", "/v1/user"}, {"kind", "status"}, {"status", 503}, {"count", 1}};
    const Reply set =
        fetch(_nam, _ssl, "POST", _baseUrl + QStringLiteral("/__admin/fault"), {{"Content-Type", "application/json"}}, jsonBody(fault));
    QCOMPARE(set.status, 200);

    const Reply failed = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/v1/user"), {{"version", "2.0"}});
    QVERIFY(failed.finished);
    QCOMPARE(failed.status, 503);
    QCOMPARE(failed.error, QNetworkReply::ServiceUnavailableError);

    // Used up after one request.
    const Reply next = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/v1/user"), {{"version", "2.0"}});
    // Sent without a session, this request is still refused, but inside the envelope; the HTTP
    // status of 200 is enough to show that the fault is gone.
    QCOMPARE(next.status, 200);
  }

  void everyKeyOfAReplyReachesTheClientsRecord_data()
  {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // JSON; "{}": none
    QTest::addColumn<QString>("record");  // the client's record of the reply's data
    const auto body = [](const Json &json) { return jsonBody(json); };
    // clang-format off
    QTest::newRow("configuration") << QByteArray("GET") << "/app/config" << QByteArray() << "ConfigData";
    // An empty body also means that no Content-Type header is sent.
    QTest::newRow("messages") << QByteArray("GET") << "/app/message/list" << QByteArray() << "MsgResp";
    QTest::newRow("user") << QByteArray("GET") << "/v1/user" << QByteArray() << "UserResp";
    QTest::newRow("sessions") << QByteArray("GET") << "/v1/user/user_session" << QByteArray() << "UserSessionResp";
    QTest::newRow("plans") << QByteArray("GET") << "/v1/plan/price" << QByteArray() << "VipResp";
    // This row signs in a second time, by user name, after the device's own sign-in; its uuid is
    // the one the test body uses for the device.
    QTest::newRow("sign-in") << QByteArray("POST") << "/v1/user/login"
        << body({{"loginType", "username"}, {"account", "demo"}, {"password", "demo1234"},
                 {"device", Json::object({{"uuid", "record-machine"}})}, {"referrer", "windows"}})
        << "LoginResp";
    QTest::newRow("version") << QByteArray("POST") << "/v1/android/version"
        << body({{"appVersion", "1.0.0"}, {"appBuild", 1}, {"flavor", "windows"}, {"osType", "Windows"}}) << "UpdateResp";
    QTest::newRow("groups") << QByteArray("POST") << "/v2/vpn/group/list" << QByteArray() << "GroupResp";
    QTest::newRow("line configuration") << QByteArray("POST") << "/v3/vpn/line/config/encry"
        << body({{"vpn_node", Json::object({{"id", 111}})}, {"version", 5}, {"osType", "windows"}, {"isSmart", true}})
        << "LineConfigResp";
    QTest::newRow("order") << QByteArray("POST") << "/v2/order/create/epay"
        << body({{"payFrom", ""}, {"payType", "alipay"}, {"userId", nullptr}, {"returnUrl", ""}, {"priceId", 11}, {"device", "mobile"}})
        << "OrderCreateResp";
    // clang-format on
  }

  // Every key the service sends lands in a field of the client's record: a key that one side
  // spells otherwise would come back empty. The device account signs in first (with the
  // client's own device description, which the service checks key by key), so the session's
  // device and the user are filled; an update is offered, so every key of the version answer
  // is sent.
  void everyKeyOfAReplyReachesTheClientsRecord()
  {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, record);
    // Each row gets its own directory, simulator and manager, so a sign-in or session from one row
    // cannot fill the reply of another. The directory comes first so that it is removed last.
    QTemporaryDir dir;
    ServiceSimulator sim;
    QVERIFY(sim.start(0, dir.path()));
    sim.setUpdate(true, false, QStringLiteral("Faster connects"));
    QNetworkAccessManager nam;
    const QSslConfiguration ssl = trusting(sim.caPath());

    DeviceResp device;
    device.osType = QStringLiteral("Windows");
    device.osName = QStringLiteral("Windows 11 Pro");
    device.uuid = QStringLiteral("record-machine");
    device.flavor = QStringLiteral("windows");
    device.appVersionCode = 1;
    const QByteArray deviceHeader = jsonBody(device.toJson()).toBase64();
    const Json login = {{"loginType", "anonymous"}, {"account", "record-machine"}, {"device", device.toJson()}, {"referrer", "windows"}};
    const Json session = envelope(fetch(nam, ssl, "POST", sim.baseUrl() + QStringLiteral("/v1/user/login"),
                                        {{"version", "2.0"}, {"device", deviceHeader}, {"Content-Type", "application/json"}},
                                        jsonBody(login)));
    QCOMPARE(session.value("code", -99), 0);
    const QByteArray token = QByteArray::fromStdString(session["data"].value("token", std::string()));

    Headers headers{{"version", "2.0"}, {"device", deviceHeader}, {"Authorization", "Bearer " + token}};
    if (!body.isEmpty()) headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const Reply reply = fetch(nam, ssl, method, sim.baseUrl() + path, headers, body);
    QCOMPARE(reply.status, 200);
    // The configuration is the one plain answer among the rows; the others come encrypted.
    const Json answer = path == QLatin1String("/app/config") ? Json::parse(reply.body.toStdString(), nullptr, false) : envelope(reply);
    QCOMPARE(answer.value("code", -99), 0);
    const Json data = answer["data"];
    // Empty data would pass firstLoss() with nothing compared, so it is refused beforehand.
    QVERIFY2(data.is_object() && !data.empty(), answer.dump().c_str());
    const QString loss = firstLoss(data, throughClientRecord(record, data));
    // Record and path join into one text, such as "LoginResp/token: the record has no such key".
    QVERIFY2(loss.isEmpty(), qPrintable(record + loss));
  }

  void runsInProcess()
  {
    QTemporaryDir dir;
    ServiceSimulator sim;
    QVERIFY(sim.start(0, dir.path()));
    ServiceSimulator::Fault fault;
    // This fault leaves the reply a readable envelope and changes its code to -1, unlike the
    // status fault, which shows in HTTP itself.
    fault.kind = ServiceSimulator::Fault::CodeMinus1;
    fault.count = 1;
    sim.setFault(QStringLiteral("/v1/plan/price"), fault);

    QNetworkAccessManager nam;
    const QSslConfiguration ssl = trusting(sim.caPath());
    const Reply first = fetch(nam, ssl, "GET", sim.baseUrl() + QStringLiteral("/v1/plan/price"), {{"version", "2.0"}});
    QCOMPARE(envelope(first).value("code", -99), -1);
    const Reply second = fetch(nam, ssl, "GET", sim.baseUrl() + QStringLiteral("/v1/plan/price"), {{"version", "2.0"}});
    const Json plans = envelope(second);
    QCOMPARE(plans.value("code", -99), 0);
    QVERIFY(!plans["data"]["list"].empty());

    // The request that met the fault is counted as well: one faulted and one normal make 2.
    QCOMPARE(sim.requestCount(QStringLiteral("/v1/plan/price")), 2);
    // The last request recorded is the second one above; the count check before it has already
    // made sure that there is one.
    QCOMPARE(sim.requests().constLast().headers.value(QStringLiteral("version")), QStringLiteral("2.0"));
  }
};

// Runs on a QCoreApplication, which gives the network classes their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestServiceSim)
#include "test_service_sim.moc"
