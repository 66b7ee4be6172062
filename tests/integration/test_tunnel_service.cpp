#include <QtTest>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>

#include <csignal>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "core/core_log_buffer.h"
#include "core/core_start_error.h"
#include "core/native_util.h"
#include "platform/core_service.h"
#include "platform/velka_core_name.h"
#include "test_support.h"
#include "tunnel_fixture.h"

namespace {

const QString kService = QStringLiteral("net.velka.Tunnel");
const QString kPath = QStringLiteral("/net/velka/Tunnel");
const QString kInterface = QStringLiteral("net.velka.Tunnel1");

using TunnelFixture::failureOf;
using TunnelFixture::j;
using TunnelFixture::lineConfig;

// polkit's authority as the service meets it on the system bus: CheckAuthorization, read here
// by this fixture's own reading of the message, answered yes or no.
class FakeAuthority : public QDBusVirtualObject
{
public:
  bool allow = true;
  QStringList asked; // "<action> for <bus name>"

  bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
  {
    if (message.member() != QLatin1String("CheckAuthorization") || message.arguments().size() != 5) return false;
    const QDBusArgument subject = message.arguments().at(0).value<QDBusArgument>();
    QString kind;
    QString name;
    subject.beginStructure();
    subject >> kind;
    subject.beginMap();
    while (!subject.atEnd()) {
      QString key;
      QDBusVariant value;
      subject.beginMapEntry();
      subject >> key >> value;
      subject.endMapEntry();
      if (key == QLatin1String("name")) name = value.variant().toString();
    }
    subject.endMap();
    subject.endStructure();
    asked << message.arguments().at(1).toString() + QStringLiteral(" for ") + kind + QLatin1Char(' ') + name;
    QDBusArgument result;
    result.beginStructure();
    result << allow << false;
    result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    result.endMap();
    result.endStructure();
    connection.send(message.createReply(QVariant::fromValue(result)));
    return true;
  }

  QString introspect(const QString &) const override { return QString(); }
};

} // namespace

// The tunnel service (velka-tunnel) on a bus of the test's own, with a stand-in for polkit: the
// client connects through it, what it may not run is refused, a caller polkit refuses is
// refused, and a core goes with the client that started it.
class TestTunnelService : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;
  QProcess _bus;
  QString _address;
  QProcess _service;
  FakeAuthority _authority;
  QString _state; // the service's own folder

  QDBusConnection connection(const QString &name) { return QDBusConnection::connectToBus(_address, name); }

  // The service's answer to a call from a connection of its own.
  QDBusMessage call(QDBusConnection bus, const QString &method, const QVariantList &arguments = {})
  {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // (The stand-in for polkit answers on this thread: the wait keeps the event loop turning.)
    return bus.call(message, QDBus::BlockWithGui, 10000);
  }

  void startService()
  {
    _service.setProcessChannelMode(QProcess::ForwardedChannels);
    _service.start(QDir(QString::fromLocal8Bit(qgetenv("VELKA_BUILD_DIR"))).filePath(QStringLiteral("velka-tunnel")),
                   {QStringLiteral("--bus"), _address, QStringLiteral("--core"), QDir(Paths::assetsBin()).filePath(VelkaCoreName::name()),
                    QStringLiteral("--rule-sets"), Paths::assets() + QStringLiteral("/core/srs"), QStringLiteral("--state"), _state});
    QVERIFY(_service.waitForStarted());
    QDBusConnection probe = connection(QStringLiteral("probe"));
    QTRY_VERIFY_WITH_TIMEOUT(probe.interface()->isServiceRegistered(kService).value(), 10000);
  }

  // The processes the service runs (its cores), by their ids.
  QList<QByteArray> serviceChildren() const
  {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(_service.processId()));
    if (!children.open(QIODevice::ReadOnly)) return {};
    const QByteArray ids = children.readAll().trimmed();
    return ids.isEmpty() ? QList<QByteArray>() : ids.split(' ');
  }

  QString stateFor(QDBusConnection bus) { return call(std::move(bus), QStringLiteral("State")).arguments().value(0).toString(); }

private Q_SLOTS:
  void initTestCase()
  {
    for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      QDir().mkpath(_home.filePath(QString::fromLatin1(name)));
      qputenv(name, _home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    }
    _bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY2(_bus.waitForStarted(), "dbus-daemon is missing");
    QTRY_VERIFY(_bus.canReadLine());
    _address = QString::fromUtf8(_bus.readLine()).trimmed();
    QVERIFY(!_address.isEmpty());

    QDBusConnection polkit = connection(QStringLiteral("polkit"));
    QVERIFY(polkit.registerVirtualObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"), &_authority));
    QVERIFY(polkit.registerService(QStringLiteral("org.freedesktop.PolicyKit1")));

    _state = _home.filePath(QStringLiteral("service"));
    startService();
    qputenv("VELKA_TUNNEL_BUS", _address.toUtf8());
  }

  void cleanupTestCase()
  {
    qunsetenv("VELKA_TUNNEL_BUS");
    _bus.kill();
    _bus.waitForFinished();
  }

  void init() { _authority.allow = true; }

  // The client's core control takes the service where it is there; the tunnel comes up once the
  // core says it runs, and goes when the user disconnects.
  void aConnectGoesThroughTheService()
  {
    QVERIFY(CoreService::available());
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig())));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(core.currentState(), CoreStatus::connected);
    QVERIFY(!core.log().entries().filter(QStringLiteral("sing-box started")).isEmpty());
    QVERIFY(_authority.asked.last().startsWith(QStringLiteral("net.velka.tunnel.connect for system-bus-name :")));
    // The configuration lies in the service's folder, for its eyes only.
    QCOMPARE(QFileInfo(_state).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    QCOMPARE(QFileInfo(_state + QStringLiteral("/config.json")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(stateFor(connection(QStringLiteral("other"))), QStringLiteral("busy"));

    QCoro::waitFor(core.stopVPN());
    QCOMPARE(core.currentState(), CoreStatus::disconnected);
    QTRY_COMPARE(stateFor(connection(QStringLiteral("other"))), QStringLiteral("idle"));
  }

  // The desktop's proxy is the user's: the core in the service never touches it (the service
  // refuses a configuration that would), and the client points it at the core itself.
  void theDesktopsProxyIsSetByTheClient()
  {
    const QString tools = _home.filePath(QStringLiteral("tools"));
    const QString calls = _home.filePath(QStringLiteral("gsettings.log"));
    QDir().mkpath(tools);
    QFile script(tools + QStringLiteral("/gsettings"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$*\" >> '" + calls.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tools.toLocal8Bit() + ':' + path);
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const auto restore = qScopeGuard([path] {
      qputenv("PATH", path);
      qunsetenv("XDG_CURRENT_DESKTOP");
    });

    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QByteArray line = lineConfig(j("{'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 2080,"
                                         " 'set_system_proxy': true}]}"));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(line)));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QFile log(calls);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList written =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("set "));
    QVERIFY2(written.contains(QStringLiteral("set org.gnome.system.proxy.http port 2080")), qPrintable(written.join(QLatin1Char('\n'))));
    QCOMPARE(written.last(), QStringLiteral("set org.gnome.system.proxy mode 'manual'"));
    QCoro::waitFor(core.stopVPN());
  }

  // What the service will not run ends the start with its reason; nothing runs.
  void aRefusedConfigurationIsAnError_data()
  {
    QTest::addColumn<QByteArray>("changes");
    QTest::addColumn<QString>("why");
    QTest::newRow("a log file") << QByteArray("{'log': {'output': '/etc/cron.d/job'}}") << "log.output";
    QTest::newRow("a listener on every address")
        << QByteArray("{'inbounds': [{'type': 'mixed', 'tag': 'm', 'listen': '0.0.0.0', 'listen_port': 2080}]}") << "inbounds[0].listen";
    QTest::newRow("switches for a test core") << QByteArray("{'stand_in': {'exit_after_ms': 10}}") << "stand_in";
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
    QCOMPARE(stateFor(connection(QStringLiteral("other"))), QStringLiteral("idle"));
  }

  void aCallerPolkitRefusesIsRefused()
  {
    _authority.allow = false;
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig())));
    QVERIFY2(failure.contains(QStringLiteral("polkit does not let this user connect the tunnel")), qPrintable(failure));
    QCOMPARE(core.currentState(), CoreStatus::disconnected);
    QCOMPARE(stateFor(connection(QStringLiteral("other"))), QStringLiteral("idle"));
  }

  // The core belongs to the client that started it: another is refused while it runs, and the
  // core ends when its client leaves the bus (it crashed, or was killed).
  void theCoreGoesWithItsClient()
  {
    {
      QDBusConnection first = connection(QStringLiteral("first"));
      const QDBusMessage started = call(first, QStringLiteral("Start"), {QString::fromUtf8(lineConfig())});
      QCOMPARE(started.type(), QDBusMessage::ReplyMessage);
      QCOMPARE(stateFor(first), QStringLiteral("running"));
    }

    QDBusConnection second = connection(QStringLiteral("second"));
    const QDBusMessage refused = call(second, QStringLiteral("Start"), {QString::fromUtf8(lineConfig())});
    QCOMPARE(refused.errorName(), QStringLiteral("net.velka.Tunnel1.Error.Busy"));
    QCOMPARE(call(second, QStringLiteral("Stop")).errorName(), QStringLiteral("net.velka.Tunnel1.Error.NotAuthorized"));

    QDBusConnection::disconnectFromBus(QStringLiteral("first")); // its last reference is gone
    QTRY_COMPARE_WITH_TIMEOUT(stateFor(second), QStringLiteral("idle"), 10000);
  }

  // A client that leaves while its start is under way (polkit's answer pending, the core on its
  // way) leaves no core behind.
  void aClientThatLeavesDuringItsStartLeavesNoCore()
  {
    {
      QDBusConnection leaving = connection(QStringLiteral("leaving"));
      QDBusMessage start = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Start"));
      start << QString::fromUtf8(lineConfig());
      QVERIFY(leaving.send(start)); // no wait for the reply
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("leaving"));
    QDBusConnection other = connection(QStringLiteral("other"));
    QTest::qWait(500); // polkit's answer, the start and its end
    QTRY_COMPARE_WITH_TIMEOUT(stateFor(other), QStringLiteral("idle"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(serviceChildren().isEmpty(), 10000);
  }

  // A Stop while the start is under way (polkit asked, or the core on its way) wins: no core is
  // left running.
  void aStopDuringTheStartWins()
  {
    QDBusConnection bus = connection(QStringLiteral("hasty"));
    QDBusMessage start = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Start"));
    start << QString::fromUtf8(lineConfig());
    const QDBusPendingCall started = bus.asyncCall(start);
    QCOMPARE(call(bus, QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(started.isFinished());
    QTest::qWait(300);
    QTRY_COMPARE_WITH_TIMEOUT(stateFor(bus), QStringLiteral("idle"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(serviceChildren().isEmpty(), 10000);
  }

  void whatIsNotTheProtocolIsAnError_data()
  {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("no configuration") << QStringLiteral("Start") << QVariantList{};
    QTest::newRow("a configuration that is a number") << QStringLiteral("Start") << QVariantList{42};
    QTest::newRow("text that is not JSON") << QStringLiteral("Start") << QVariantList{QStringLiteral("{\"log\":")};
    QTest::newRow("a method it does not have") << QStringLiteral("RunProgram") << QVariantList{QStringLiteral("/bin/sh")};
  }

  void whatIsNotTheProtocolIsAnError()
  {
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QDBusConnection bus = connection(QStringLiteral("odd"));
    QCOMPARE(call(bus, method, arguments).type(), QDBusMessage::ErrorMessage);
    QCOMPARE(stateFor(bus), QStringLiteral("idle"));
  }

  // Asked to end (systemd stops it), the service ends its core first, and the client hears the
  // core's end; a service that vanishes (it crashed; systemd ends its core with it) is a tunnel
  // that dropped too, not one that runs on in the client's eyes. (Run last: the service goes.)
  void aServiceThatGoesTakesTheTunnelWithIt_data()
  {
    QTest::addColumn<bool>("crash");
    QTest::newRow("stopped") << false;
    QTest::newRow("crashed") << true;
  }

  void aServiceThatGoesTakesTheTunnelWithIt()
  {
    QFETCH(bool, crash);
    if (_service.state() == QProcess::NotRunning) startService();
    NativeUtil core;
    core.setStartPause(std::chrono::milliseconds(0));
    QSignalSpy lost(&core, &NativeUtil::tunnelLost);
    const QString failure = QCoro::waitFor(failureOf(core.startVPN(lineConfig())));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(core.currentState(), CoreStatus::connected);
    if (crash) {
      // What systemd does to the unit's control group: the core (the service's child) goes too.
      const QList<QByteArray> cores = serviceChildren();
      QCOMPARE(cores.size(), 1);
      _service.kill();
      QVERIFY(::kill(pid_t(cores.first().toLongLong()), SIGKILL) == 0);
    } else {
      _service.terminate();
    }
    QVERIFY(_service.waitForFinished(10000));
    if (!crash) QCOMPARE(_service.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(core.currentState(), CoreStatus::disconnected, 10000);
    QCOMPARE(lost.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestTunnelService)
#include "test_tunnel_service.moc"
