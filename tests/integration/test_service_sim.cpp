#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "model/device_resp.h"
#include "model/user_resp.h"
#include "service_simulator.h"
#include "test_support.h"
#include "util/encrypt_utils.h"

namespace {

struct Reply
{
  bool finished = false;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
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
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  QList<QSslCertificate> cas = ssl.caCertificates();
  cas += QSslCertificate::fromPath(caPath);
  ssl.setCaCertificates(cas);
  return ssl;
}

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
  out.finished = reply->isFinished() || finished.wait(30000);
  out.error = reply->error();
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  reply->deleteLater();
  return out;
}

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

} // namespace

class TestServiceSim : public QObject
{
  Q_OBJECT

  QTemporaryDir _tls;
  QProcess _sim;
  QString _baseUrl;
  QSslConfiguration _ssl;
  QNetworkAccessManager _nam; // only this manager trusts the simulator's CA

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY2(QFile::exists(simulatorProgram()), "tools/service-sim/service-sim is missing from the build tree");
    _sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _sim.start(simulatorProgram(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-dir"), _tls.path()});
    QVERIFY(_sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(_sim.canReadLine() || _sim.state() != QProcess::Running, 60000);
    const QByteArray line = _sim.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on https://127.0.0.1:"), line.constData());
    _baseUrl = QString::fromLatin1(line.mid(qstrlen("listening on ")));
    _ssl = trusting(QDir(_tls.path()).filePath(QStringLiteral("ca.pem")));
  }

  void cleanupTestCase()
  {
    _sim.terminate();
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
    const Reply refused = fetch(untrusting, QSslConfiguration::defaultConfiguration(), "GET", _baseUrl + QStringLiteral("/app/config"));
    QVERIFY(refused.finished);
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);

    const Reply reply = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/app/config"), {{"Cache-Control", "no-cache"}});
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    const Json json = Json::parse(reply.body.toStdString(), nullptr, false);
    QVERIFY2(json.is_object(), reply.body.constData());
    QCOMPARE(json.value("code", -99), 0);
    QCOMPARE(json["data"]["domains"], Json::array({_baseUrl.toStdString()}));
    QCOMPARE(json["data"]["openAdAddress"], Json(_baseUrl.toStdString()));
  }

  void deviceLoginThenUser()
  {
    DeviceResp device;
    device.osType = QStringLiteral("Windows");
    device.uuid = QStringLiteral("smoke-machine-1");
    device.flavor = QStringLiteral("windows");
    const QByteArray deviceHeader = jsonBody(device.toJson()).toBase64();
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
    QCOMPARE(info.status, std::optional<qint64>(0)); // a device account is not signed in
    QCOMPARE(info.level, qint64(1));
    QVERIFY(info.expireTime.value_or(0) > QDateTime::currentMSecsSinceEpoch());

    // The same request without the session is refused by envelope.
    const Reply anonymous = fetch(_nam, _ssl, "GET", _baseUrl + QStringLiteral("/v1/user"), {{"version", "2.0"}});
    QCOMPARE(envelope(anonymous).value("code", -99), 401);
  }

  void statusFaultThroughAdmin()
  {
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
    QCOMPARE(next.status, 200);
  }

  void runsInProcess()
  {
    QTemporaryDir dir;
    ServiceSimulator sim;
    QVERIFY(sim.start(0, dir.path()));
    ServiceSimulator::Fault fault;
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

    QCOMPARE(sim.requestCount(QStringLiteral("/v1/plan/price")), 2);
    QCOMPARE(sim.requests().constLast().headers.value(QStringLiteral("version")), QStringLiteral("2.0"));
  }
};

QTEST_GUILESS_MAIN(TestServiceSim)
#include "test_service_sim.moc"
