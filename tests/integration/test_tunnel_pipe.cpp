#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/pipe_core_process.h"
#include "platform/core_service.h"
#include "platform/tunnel_pipe.h"
#include "platform/velka_core_name.h"
#include "test_support.h"
#include "tunnel_fixture.h"

namespace {

using TunnelFixture::failureOf;
using TunnelFixture::j;
using TunnelFixture::lineConfig;

QByteArray framed(const QByteArray &body)
{
  QByteArray bytes(4, Qt::Uninitialized);
  qToBigEndian(quint32(body.size()), bytes.data());
  return bytes + body;
}

// A client of the fixture's own: frames written and read by its own hand, by the protocol's key
// names, so that a wrong key on either side shows.
class RawClient
{
public:
  QLocalSocket socket;

  // (Opened as the client opens it: on Windows with a client's rights alone.)
  bool open(const QString &pipe)
  {
    if (!TunnelPipe::open(socket, pipe).isEmpty()) return false;
    return socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(5000);
  }

  void sendBytes(const QByteArray &bytes)
  {
    socket.write(bytes);
    socket.flush();
  }

  void send(const QJsonObject &message) { sendBytes(framed(QJsonDocument(message).toJson(QJsonDocument::Compact))); }

  // The next frame, or an empty object once the service has closed or nothing came.
  QJsonObject next(int timeoutMs = 10000)
  {
    QElapsedTimer waited;
    waited.start();
    while (true) {
      if (_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(_buffer.constData());
        if (quint32(_buffer.size()) >= 4 + length) {
          const QJsonObject message = QJsonDocument::fromJson(_buffer.mid(4, length)).object();
          _buffer.remove(0, 4 + length);
          return message;
        }
      }
      if (waited.elapsed() > timeoutMs) return {};
      if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) return {};
      socket.waitForReadyRead(100);
      _buffer += socket.readAll();
    }
  }

  // The reply to a call, the events before it set aside.
  QJsonObject call(const QString &kind, const QJsonObject &more = {})
  {
    QJsonObject message = more;
    message[QStringLiteral("id")] = ++_id;
    message[QStringLiteral("call")] = kind;
    send(message);
    while (true) {
      const QJsonObject answer = next();
      if (answer.isEmpty() || answer.value(QStringLiteral("id")).toInt() == _id) return answer;
    }
  }

private:
  QByteArray _buffer;
  int _id = 0;
};

} // namespace

// The tunnel service on its pipe (the Windows service's protocol), run from the test as a
// development run runs it: the client connects through it, what it may not run is refused, a
// core goes with the connection that started it, what is not the protocol is an error, and the
// pipe is the first service's own. With VELKA_TEST_INSTALLED_SERVICE=1 (scripts/check-package-
// windows) the test uses the service the installer installed, on its own pipe, instead.
class TestTunnelPipe : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;
  bool _installed = qEnvironmentVariableIsSet("VELKA_TEST_INSTALLED_SERVICE");
  QString _pipe;
  QString _state;
  QProcess _service;

  QString serviceProgram() const { return QDir(buildDir()).filePath(QStringLiteral("velka-tunnel") + executableSuffix()); }

  QStringList serviceArguments() const
  {
    return {QStringLiteral("--pipe"),      _pipe,
            QStringLiteral("--core"),      QDir(Paths::assetsBin()).filePath(VelkaCoreName::name()),
            QStringLiteral("--rule-sets"), Paths::assets() + QStringLiteral("/core/srs"),
            QStringLiteral("--state"),     _state};
  }

  void startService()
  {
    _service.setProcessChannelMode(QProcess::ForwardedChannels);
    _service.start(serviceProgram(), serviceArguments());
    QVERIFY(_service.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(CoreService::available(), 10000);
  }

  QString stateOfAnother()
  {
    RawClient other;
    if (!other.open(_pipe)) return QStringLiteral("(no connection)");
    return other.call(QStringLiteral("state")).value(QStringLiteral("state")).toString();
  }

private Q_SLOTS:
  void initTestCase()
  {
    // Linux: a socket by its path; Windows: a pipe's name of this test's own.
    _pipe = executableSuffix().isEmpty() ? _home.filePath(QStringLiteral("tunnel.socket"))
                                         : QStringLiteral("velka-tunnel-test-%1").arg(QCoreApplication::applicationPid());
    _state = _home.filePath(QStringLiteral("service"));
    if (_installed) {
      _pipe = TunnelPipe::serviceName();
      qunsetenv("VELKA_TUNNEL_PIPE");
      QVERIFY2(CoreService::installed() && CoreService::available(), "the installed service does not serve its pipe");
      return;
    }
    qputenv("VELKA_TUNNEL_PIPE", _pipe.toUtf8());
    startService();
  }

  void cleanupTestCase()
  {
    qunsetenv("VELKA_TUNNEL_PIPE");
    _service.kill();
    _service.waitForFinished();
  }

  // The client's core control takes the service where it is there; the tunnel comes up once the
  // core says it runs, and goes when the user disconnects.
  void aConnectGoesThroughThePipe()
  {
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig())));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(core.currentState(), CoreStatus::connected);
    QVERIFY(!core.log().entries().filter(QStringLiteral("sing-box started")).isEmpty());
    if (!_installed) QVERIFY(QFileInfo::exists(_state + QStringLiteral("/config.json")));
    QCOMPARE(stateOfAnother(), QStringLiteral("busy"));

    QCoro::waitFor(core.stopVPN());
    QCOMPARE(core.currentState(), CoreStatus::disconnected);
    QTRY_COMPARE(stateOfAnother(), QStringLiteral("idle"));
  }

  // What the service will not run ends the start with its reason; nothing runs.
  void aRefusedConfigurationIsAnError_data()
  {
    QTest::addColumn<QByteArray>("changes");
    QTest::addColumn<QString>("why");
    QTest::newRow("a log file") << QByteArray("{'log': {'output': 'C:/Windows/System32/drivers/etc/hosts'}}") << "log.output";
    QTest::newRow("a listener on every address")
        << QByteArray("{'inbounds': [{'type': 'mixed', 'tag': 'm', 'listen': '0.0.0.0', 'listen_port': 2080}]}") << "inbounds[0].listen";
  }

  void aRefusedConfigurationIsAnError()
  {
    QFETCH(QByteArray, changes);
    QFETCH(QString, why);
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig(j(changes)))));
    QVERIFY2(failure.contains(QStringLiteral("the tunnel's configuration is refused: ") + why), qPrintable(failure));
    QCOMPARE(core.currentState(), CoreStatus::disconnected);
    QCOMPARE(stateOfAnother(), QStringLiteral("idle"));
  }

  // The core belongs to the connection that started it: another is refused while it runs, and
  // the core ends when that connection closes (its client ended, crashed or was killed).
  void theCoreGoesWithItsConnection()
  {
    RawClient second;
    {
      RawClient first;
      QVERIFY(first.open(_pipe));
      const QJsonObject version = first.call(QStringLiteral("version"));
      QCOMPARE(version.value(QStringLiteral("protocol")).toInt(), 1);
      const QJsonObject started = first.call(QStringLiteral("start"), {{QStringLiteral("configuration"), QString::fromUtf8(lineConfig())}});
      QVERIFY2(started.value(QStringLiteral("run")).toInteger() > 0, QJsonDocument(started).toJson().constData());
      QCOMPARE(first.call(QStringLiteral("state")).value(QStringLiteral("state")).toString(), QStringLiteral("running"));

      QVERIFY(second.open(_pipe));
      const QJsonObject refused =
          second.call(QStringLiteral("start"), {{QStringLiteral("configuration"), QString::fromUtf8(lineConfig())}});
      QCOMPARE(refused.value(QStringLiteral("error")).toString(), QStringLiteral("busy"));
      QCOMPARE(second.call(QStringLiteral("stop")).value(QStringLiteral("error")).toString(), QStringLiteral("not-authorized"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(second.call(QStringLiteral("state")).value(QStringLiteral("state")).toString(), QStringLiteral("idle"),
                              10000);
  }

  // A client that closes while its start is under way leaves no core behind.
  void aClientThatLeavesDuringItsStartLeavesNoCore()
  {
    {
      RawClient leaving;
      QVERIFY(leaving.open(_pipe));
      leaving.send({{QStringLiteral("id"), 1},
                    {QStringLiteral("call"), QStringLiteral("start")},
                    {QStringLiteral("configuration"), QString::fromUtf8(lineConfig())}});
    }
    QTest::qWait(500); // the start and its end
    QTRY_COMPARE_WITH_TIMEOUT(stateOfAnother(), QStringLiteral("idle"), 10000);
  }

  // Anything that is not the protocol gets an error that says so, and the connection closes;
  // the service serves the next client.
  void whatIsNotTheProtocolIsAnError_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("not JSON") << framed("{\"id\":1,") << "not JSON";
    QTest::newRow("a frame longer than allowed")
        << QByteArray::fromHex("7fffffff") + QByteArray(16, 'x') << "longer than the protocol allows";
    QTest::newRow("an array") << framed("[1,2]") << "not a JSON object";
    QTest::newRow("a nested value") << framed("{\"id\":1,\"call\":{\"start\":1}}") << "not a plain value";
    QTest::newRow("a call it does not have") << framed("{\"id\":1,\"call\":\"run\",\"program\":\"cmd.exe\"}") << "unknown call";
    QTest::newRow("a key it does not know") << framed("{\"id\":1,\"call\":\"state\",\"as\":\"root\"}") << "unknown key";
    QTest::newRow("an id that is text") << framed("{\"id\":\"1\",\"call\":\"state\"}") << "\"id\" is not a whole number";
  }

  void whatIsNotTheProtocolIsAnError()
  {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    RawClient client;
    QVERIFY(client.open(_pipe));
    client.sendBytes(bytes);
    const QJsonObject answer = client.next();
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), QStringLiteral("protocol"));
    QVERIFY2(answer.value(QStringLiteral("message")).toString().contains(why),
             qPrintable(answer.value(QStringLiteral("message")).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(client.socket.state() == QLocalSocket::UnconnectedState || !client.socket.waitForReadyRead(100), 5000);
    QVERIFY(client.next(2000).isEmpty());
    QCOMPARE(stateOfAnother(), QStringLiteral("idle"));
  }

  // A service that speaks another protocol (an older install) is told as such, and nothing is
  // started through it.
  void aServiceOfAnotherVersionIsTold()
  {
    if (_installed) QSKIP("about a service of the test's own");
    QLocalServer older;
    const QString name = executableSuffix().isEmpty() ? _home.filePath(QStringLiteral("older.socket"))
                                                      : QStringLiteral("velka-tunnel-older-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(older.listen(name));
    QByteArray asked;
    connect(&older, &QLocalServer::newConnection, this, [&older, &asked] {
      QLocalSocket *peer = older.nextPendingConnection();
      connect(peer, &QLocalSocket::readyRead, peer, [peer, &asked] {
        asked += peer->readAll();
        peer->write(framed("{\"id\":1,\"version\":\"0.9.0\",\"protocol\":0}"));
      });
    });
    PipeCoreProcess process(name, lineConfig());
    QString why;
    bool started = false;
    connect(&process, &CoreProcess::failedToStart, this, [&why](const QString &reason) { why = reason; });
    connect(&process, &CoreProcess::started, this, [&started] { started = true; });
    process.start();
    QTRY_VERIFY(!why.isEmpty());
    QVERIFY2(why.contains(QStringLiteral("another version (0.9.0, protocol 0")), qPrintable(why));
    QVERIFY(!started);
    QVERIFY(!asked.contains("\"start\""));
  }

  // The pipe is the first service's own: a second one on the same name does not take it over.
  void aSecondServiceDoesNotTakeThePipe()
  {
    if (_installed) QSKIP("about a service of the test's own");
    QProcess second;
    second.start(serviceProgram(), serviceArguments());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(second.readAllStandardError().contains("cannot be had"), "no reason given");
    QCOMPARE(stateOfAnother(), QStringLiteral("idle"));
  }

  // The service went (stopped, crashed): the client is told that the tunnel is down, and no core
  // is left running.
  void aServiceThatGoesTakesTheTunnelWithIt()
  {
    if (_installed) QSKIP("about a service of the test's own");
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig())));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    _service.kill();
    QVERIFY(_service.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(core.currentState(), CoreStatus::disconnected, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!CoreService::available(), 10000);
    // A new service starts on the same pipe: nothing of the old one holds it.
    startService();
    QCOMPARE(stateOfAnother(), QStringLiteral("idle"));
  }
};

QTEST_GUILESS_MAIN(TestTunnelPipe)
#include "test_tunnel_pipe.moc"
