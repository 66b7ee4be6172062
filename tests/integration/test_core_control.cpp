#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "common/nav_key.h"
#include "common/paths.h"
#include "core_processes.h"
#include "fake_ui_host.h"
#include "l10n/s.h"
#include "test_support.h"
#include "util/core_status_stream.h"
#include "util/native_util.h"
#include "util/process_manager.h"
#include "velka_build_config.h"
#include "json/json_fwd.h"

namespace QTest {
template<> char *toString(const CoreStatus &status)
{
  return qstrdup(qPrintable(coreStatusText(status)));
}
} // namespace QTest

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const QByteArray &text)
{
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// A configuration the stand-in core accepts, with its test switches.
QByteArray coreConfig(const Json &switches = Json::object())
{
  Json config =
      j("{'log': {'level': 'info'}, 'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 2080}],"
        " 'outbounds': [{'type': 'direct', 'tag': 'direct'}], 'route': {'rules': [{'action': 'sniff'}], 'final': 'direct'}}");
  config["stand_in"] = switches;
  return QByteArray::fromStdString(config.dump(2));
}

QCoro::Task<QString> catchFailure(QCoro::Task<> task)
{
  try {
    co_await std::move(task);
  } catch (const std::exception &e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return QString();
}

// Runs task to its end; yields its failure, or an empty text.
QString failureOf(QCoro::Task<> &&task)
{
  return QCoro::waitFor(catchFailure(std::move(task)));
}

QList<qint64> myCores()
{
  return cores(QCoreApplication::applicationPid());
}

// The log entries without their "[yyyy-MM-dd HH:mm:ss] " stamp.
QStringList messages()
{
  QStringList result;
  for (const QString &entry : ProcessManager::getLogs())
    result << entry.mid(22);
  return result;
}

// What the core wrote on standard output, from the log.
QString stdoutText()
{
  QString text;
  for (const QString &message : messages()) {
    if (message.startsWith(QLatin1String("[STDOUT] "))) text += message.mid(9);
  }
  return text;
}

// Every state the core control broadcasts while it lives.
class StateRecorder : public QObject
{
public:
  StateRecorder()
  {
    NativeUtil::onStateChanged()->listen(this, [this](CoreStatus status) { states << status; });
  }
  QList<CoreStatus> states;
};

using States = QList<CoreStatus>;

} // namespace

class TestCoreControl : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;
  QByteArray _previousPath;
  QByteArray _previousDesktop;
  FakeAppContext _context;

  QString proxyLogPath() const { return _home.filePath(QStringLiteral("proxy.log")); }

  QStringList proxyCalls() const
  {
    QFile log(proxyLogPath());
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // Puts recording stand-ins for the desktop's proxy tools on PATH, and nothing else.
  void fakeTools(const QStringList &tools)
  {
    const QString dir = _home.filePath(QStringLiteral("tools-") + tools.join(QLatin1Char('-')));
    QDir().mkpath(dir);
    for (const QString &tool : tools) {
      QFile script(QDir(dir).filePath(tool));
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\necho \"${0##*/} $*\" >> '" + proxyLogPath().toUtf8() + "'\n");
      script.close();
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", dir.toLocal8Bit());
  }

  static void startCore(const QByteArray &configuration)
  {
    const QString failure = failureOf(NativeUtil::startVPN(configuration));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY2(QFile::exists(QDir(Paths::assetsBin()).filePath(QStringLiteral("velka_core"))), "the stand-in core is missing");
    _previousPath = qgetenv("PATH");
    _previousDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      QDir().mkpath(_home.filePath(QString::fromLatin1(name)));
      qputenv(name, _home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    }
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  }

  void cleanupTestCase()
  {
    qputenv("PATH", _previousPath);
    if (_previousDesktop.isNull())
      qunsetenv("XDG_CURRENT_DESKTOP");
    else
      qputenv("XDG_CURRENT_DESKTOP", _previousDesktop);
  }

  void init()
  {
    fakeTools({QStringLiteral("gsettings")});
    QFile::remove(proxyLogPath());
    ProcessManager::clearLogs();
  }

  void cleanup()
  {
    NavKey::setContext(nullptr);
    _context.host.toasts.clear();
    if (NativeUtil::hasCurrentCore()) QCoro::waitFor(NativeUtil::stopVPN());
    for (qint64 pid : myCores())
      ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY(myCores().isEmpty());
  }

  void logKeepsTheLast2000Entries()
  {
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    for (int i = 1; i <= 2001; ++i)
      ProcessManager::_addLog(QString::number(i));
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList logs = ProcessManager::getLogs();
    QCOMPARE(logs.size(), 2000);
    QCOMPARE(messages().first(), QStringLiteral("2"));
    QCOMPARE(messages().last(), QStringLiteral("2001"));
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral("^\\[(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\] 2$")).match(logs.first());
    QVERIFY2(stamp.hasMatch(), qPrintable(logs.first()));
    const QDateTime written = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(written >= before && written <= after, qPrintable(stamp.captured(1)));

    // A copy handed out stays as it was.
    ProcessManager::_addLog(QStringLiteral("later"));
    ProcessManager::clearLogs();
    QCOMPARE(logs.size(), 2000);
    QVERIFY(logs.last().endsWith(QLatin1String("] 2001")));
    QVERIFY(ProcessManager::getLogs().isEmpty());
  }

  void statesReachListenersOneStepLater()
  {
    StateRecorder early;
    QCoro::waitFor(NativeUtil::stopVPN());
    // Set, not yet delivered: a listener added now does not get them.
    QVERIFY(early.states.isEmpty());
    StateRecorder late;
    QTRY_COMPARE(early.states, (States{CoreStatus::disconnecting, CoreStatus::disconnected}));
    QCoreApplication::processEvents();
    QVERIFY(late.states.isEmpty());
    QCOMPARE(NativeUtil::currentState(), CoreStatus::disconnected);
  }

  void stopWithoutACoreClearsTheProxy_data()
  {
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("GNOME") << QStringList{QStringLiteral("gsettings")}
                           << QStringList{QStringLiteral("gsettings set org.gnome.system.proxy mode none")};
    QTest::newRow("KDE 6")
        << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("dbus-send")}
        << QStringList{QStringLiteral("kwriteconfig6 --file kioslaverc --group Proxy Settings --key ProxyType 0"),
                       QStringLiteral("dbus-send --type=signal /KIO/Scheduler org.kde.KIO.Scheduler.reparseSlaveConfiguration string:")};
    QTest::newRow("KDE 5") << QStringList{QStringLiteral("kwriteconfig5")}
                           << QStringList{QStringLiteral("kwriteconfig5 --file kioslaverc --group Proxy Settings --key ProxyType 0")};
  }

  void stopWithoutACoreClearsTheProxy()
  {
    QFETCH(QStringList, tools);
    QFETCH(QStringList, calls);
    fakeTools(tools);
    StateRecorder recorder;
    QCOMPARE(QCoro::waitFor(NativeUtil::stopVPN()), QString());
    QTRY_COMPARE(recorder.states, (States{CoreStatus::disconnecting, CoreStatus::disconnected}));
    QTRY_COMPARE(proxyCalls(), calls);
  }

  void startsAndStopsTheCore()
  {
    const QString path = NativeUtil::configPath();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QStringList version = QString::fromLatin1(BuildConfig::version).split(QLatin1Char('.'));
    QCOMPARE(path, cache + QLatin1Char('/') + version[0] + QLatin1Char('.') + version[1] + QStringLiteral("/config.json"));
    // A file from an earlier version, longer and readable by everyone.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);

    StateRecorder recorder;
    const QByteArray configuration = coreConfig();
    startCore(configuration);
    QTRY_COMPARE(recorder.states, States{CoreStatus::connected});
    QCOMPARE(NativeUtil::currentState(), CoreStatus::connected);

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), configuration);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    const QString executable = QDir(Paths::assetsBin()).filePath(QStringLiteral("velka_core"));
    QCOMPARE(messages().value(0), QStringLiteral("Starting process: %1 run -c %2 -D %3").arg(executable, path, cache));
    // The stand-in refuses to start without the core's two environment switches.
    QTRY_VERIFY(messages().filter(QStringLiteral("velka_core started")).size() == 1);
    QVERIFY(messages().filter(QStringLiteral("[STDERR]")).isEmpty());
    const QList<qint64> running = myCores();
    QCOMPARE(running.size(), 1);

    QCoro::waitFor(NativeUtil::stopVPN());
    QTRY_COMPARE(recorder.states, (States{CoreStatus::connected, CoreStatus::disconnecting, CoreStatus::disconnected}));
    QTRY_VERIFY(!alive(running[0]));
    QTRY_COMPARE(proxyCalls().size(), 1);
    const QStringList logs = messages();
    QVERIFY(logs.contains(QStringLiteral("Process stopping")));
    QVERIFY(logs.indexOf(QStringLiteral("Process exit called")) > logs.indexOf(QStringLiteral("Process stopping")));
    // An end that was asked for is no news.
    QVERIFY(logs.filter(QRegularExpression(QStringLiteral("^Process (exited|ended)"))).isEmpty());
  }

  void outputIsDecodedAcrossChunks()
  {
    // "线" and "路" are three bytes each: the first piece ends inside "路".
    startCore(coreConfig(Json::object({{"stdout", "线路 ok\n"}, {"stdout_split_at", 4}})));
    QTRY_VERIFY(messages().filter(QStringLiteral(" ok")).size() == 1);
    const QString output = stdoutText();
    QVERIFY2(output.contains(QStringLiteral("velka_core started\n线路 ok\n")), qPrintable(output));
    QVERIFY(!output.contains(QChar::ReplacementCharacter));
  }

  void restartKillsTheOldCoreAndStrayCopies()
  {
    // Both ignore SIGTERM: only SIGKILL ends them.
    startCore(coreConfig(Json::object({{"ignore_sigterm", true}})));
    const QList<qint64> first = myCores();
    QCOMPARE(first.size(), 1);

    QFile strayConfig(_home.filePath(QStringLiteral("stray.json")));
    QVERIFY(strayConfig.open(QIODevice::WriteOnly));
    strayConfig.write(coreConfig(Json::object({{"ignore_sigterm", true}})));
    strayConfig.close();
    QProcess stray;
    startStandInCore(stray, strayConfig.fileName(), _home.path());
    QVERIFY(stray.waitForReadyRead(5000));

    StateRecorder recorder;
    startCore(coreConfig());
    QTRY_COMPARE(stray.state(), QProcess::NotRunning);
    QCOMPARE(stray.exitStatus(), QProcess::CrashExit);
    QCOMPARE(stray.exitCode(), SIGKILL);
    QTRY_VERIFY(!alive(first[0]));
    const QList<qint64> second = myCores();
    QCOMPARE(second.size(), 1);
    QVERIFY(second[0] != first[0]);
    // Straight from connected to connected; the replaced core's end is no news.
    QTRY_COMPARE(recorder.states, States{CoreStatus::connected});
    QCoreApplication::processEvents();
    QCOMPARE(recorder.states, States{CoreStatus::connected});
    QVERIFY(messages().filter(QRegularExpression(QStringLiteral("^Process (exited|ended)"))).isEmpty());
  }

  void startsThatOverlapLeaveOneCore()
  {
    QCoro::Task<QString> first = catchFailure(NativeUtil::startVPN(coreConfig()));
    QCoro::Task<QString> second = catchFailure(NativeUtil::startVPN(coreConfig()));
    QCOMPARE(QCoro::waitFor(first), QString());
    QCOMPARE(QCoro::waitFor(second), QString());
    QTRY_COMPARE(myCores().size(), 1);
  }

  void otherVpnOnStandardErrorStops_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("screen");
    QTest::newRow("busy") << QStringLiteral("FATAL[0000] start service: configure tun interface: device or resource busy\n") << true;
    QTest::newRow("file exists") << QStringLiteral("FATAL[0000] start service: add route: file exists\n") << true;
    QTest::newRow("both in one chunk") << QStringLiteral("FATAL[0000] device or resource busy; add route: file exists\n") << true;
    QTest::newRow("without a screen") << QStringLiteral("FATAL[0000] device or resource busy\n") << false;
  }

  void otherVpnOnStandardErrorStops()
  {
    QFETCH(QString, text);
    QFETCH(bool, screen);
    if (screen) NavKey::setContext(&_context);
    StateRecorder recorder;
    startCore(coreConfig(Json::object({{"stderr", text.toStdString()}})));
    const QList<qint64> running = myCores();
    QTRY_COMPARE(recorder.states, (States{CoreStatus::connected, CoreStatus::disconnecting, CoreStatus::disconnected}));
    QVERIFY(messages().contains(QStringLiteral("[STDERR] ") + text));
    QTRY_VERIFY(running.isEmpty() || !alive(running[0]));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.states.size(), 3);
    QCOMPARE(_context.host.toasts, screen ? QStringList{S::current().startFailedOtherVpn()} : QStringList{});
  }

  void otherVpnOnStandardOutputIsOnlyLogged()
  {
    NavKey::setContext(&_context);
    StateRecorder recorder;
    startCore(coreConfig(Json::object({{"stdout", "WARN[0000] tun device busy, file exists\n"}})));
    QTRY_VERIFY(stdoutText().contains(QStringLiteral("velka_core started\nWARN[0000] tun device busy, file exists\n")));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.states, States{CoreStatus::connected});
    QVERIFY(_context.host.toasts.isEmpty());
    QCOMPARE(myCores().size(), 1);
  }

  void aCoreEndingByItselfDisconnects_data()
  {
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("entry");
    QTest::newRow("exit code") << QByteArray("{'exit_after_ms': 300, 'exit_code': 3}") << 0 << QStringLiteral("Process exited with code 3");
    QTest::newRow("killed by someone else") << QByteArray("{}") << int(SIGKILL) << QStringLiteral("Process ended by signal 9");
  }

  void aCoreEndingByItselfDisconnects()
  {
    QFETCH(QByteArray, switches);
    QFETCH(int, signal);
    QFETCH(QString, entry);
    StateRecorder recorder;
    startCore(coreConfig(j(switches)));
    if (signal) {
      QTRY_COMPARE(myCores().size(), 1);
      ::kill(pid_t(myCores()[0]), signal);
    }
    QTRY_COMPARE(recorder.states, (States{CoreStatus::connected, CoreStatus::disconnected}));
    QVERIFY2(messages().contains(entry), qPrintable(messages().join(QLatin1Char('\n'))));
    QVERIFY(!NativeUtil::hasCurrentCore());
    QTRY_COMPARE(proxyCalls().size(), 1);
  }

  void runFailsWhenTheCoreIsMissing()
  {
    ProcessManager manager(_home.filePath(QStringLiteral("no-such-core")), {QStringLiteral("run")});
    QVERIFY(!failureOf(manager.run()).isEmpty());
    QVERIFY(!manager.isStarted());
    QVERIFY(messages().last().startsWith(QLatin1String("Process failed to start: ")));
  }

  void waysOutStopTheCoreWithStatusZero_data()
  {
    QTest::addColumn<bool>("interrupt");
    QTest::newRow("SIGINT") << true;
    QTest::newRow("Quit while connected") << false;
  }

  void waysOutStopTheCoreWithStatusZero()
  {
    QFETCH(bool, interrupt);
    const QString configPath = _home.filePath(QStringLiteral("host.json"));
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(coreConfig());
    config.close();

    QTemporaryDir hostHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      environment.insert(QString::fromLatin1(name), hostHome.path());
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("core_host")), {configPath});
    QVERIFY(host.waitForStarted());
    QByteArray output;
    while (!output.contains("state connected") && host.waitForReadyRead(10000))
      output += host.readAllStandardOutput();
    QVERIFY2(output.contains("state connected"), (output + host.readAllStandardError()).constData());
    const QList<qint64> running = cores(host.processId());
    QCOMPARE(running.size(), 1);
    // A core left behind by a failure here would outlive the test.
    const auto reap = qScopeGuard([&running] {
      if (alive(running[0])) ::kill(pid_t(running[0]), SIGKILL);
    });

    if (interrupt)
      ::kill(pid_t(host.processId()), SIGINT);
    else
      host.write("quit\n");
    QVERIFY(host.waitForFinished(10000));
    output += host.readAllStandardOutput();
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(output.contains("exit: sigint\n"), interrupt);
    QTRY_VERIFY(!alive(running[0]));
    QVERIFY(!QFile::exists(hostHome.filePath(QStringLiteral("velka/core-running")))); // nothing for the next start to recover
  }

  // Killed while connected: the core runs on and the marker stays; the next start clears the
  // system proxy (a stand-in gsettings records it) and ends the stray core, and says so.
  void aStartAfterAKillWhileConnectedCleansUp()
  {
    const QString configPath = _home.filePath(QStringLiteral("killed.json"));
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(coreConfig());
    config.close();

    QTemporaryDir hostHome;
    const QString tools = hostHome.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    const QString calls = hostHome.filePath(QStringLiteral("gsettings-calls"));
    QFile gsettings(tools + QStringLiteral("/gsettings"));
    QVERIFY(gsettings.open(QIODevice::WriteOnly));
    gsettings.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(calls).toUtf8());
    gsettings.close();
    QVERIFY(gsettings.setPermissions(gsettings.permissions() | QFileDevice::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      environment.insert(QString::fromLatin1(name), hostHome.path());
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    const QString hostPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("core_host"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(hostPath, {configPath});
    QVERIFY(host.waitForStarted());
    QByteArray output;
    while (!output.contains("state connected") && host.waitForReadyRead(10000))
      output += host.readAllStandardOutput();
    QVERIFY2(output.contains("state connected"), (output + host.readAllStandardError()).constData());
    const QList<qint64> running = cores(host.processId());
    QCOMPARE(running.size(), 1);
    const auto reap = qScopeGuard([&running] {
      if (alive(running[0])) ::kill(pid_t(running[0]), SIGKILL);
    });
    QFile::remove(calls); // what the start itself cleared
    // "connected" comes as the core's process begins; the core writes its first lines just
    // after, and a write into the pipe of a client already gone would end it (SIGPIPE).
    QTest::qWait(1000);

    ::kill(pid_t(host.processId()), SIGKILL);
    QVERIFY(host.waitForFinished(10000));
    output += host.readAllStandardOutput();
    QVERIFY2(alive(running[0]), (output + host.readAllStandardError()).constData()); // the core outlives its client
    const QString marker = hostHome.filePath(QStringLiteral("velka/core-running"));
    QVERIFY2(QFile::exists(marker), qPrintable(QDir(hostHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ')));

    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(hostPath, {QStringLiteral("--recover")});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("recovered\n"));
    QVERIFY(next.readAllStandardError().contains("the last run ended while its core was running"));
    QTRY_VERIFY(!alive(running[0]));
    QVERIFY(!QFile::exists(marker));
    QFile record(calls);
    QTRY_VERIFY(record.exists());
    QVERIFY(record.open(QIODevice::ReadOnly));
    QVERIFY2(record.readAll().contains("org.gnome.system.proxy mode"), "the system proxy was not cleared");

    // A clean run leaves nothing to recover.
    next.start(hostPath, {QStringLiteral("--recover")});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("nothing to recover\n"));
  }
};

QTEST_GUILESS_MAIN(TestCoreControl)
#include "test_core_control.moc"
