#include <QtTest>

#include <QStandardPaths>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "core/core_log_buffer.h"
#include "core/core_status_stream.h"
#include "core/crash_recovery.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "core/proxy_guard.h"
#include "core_processes.h"
#include "l10n/texts.h"
#include "test_support.h"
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
  for (const QString &entry : testCoreControl().log().entries())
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
    testCoreControl().onStateChanged()->listen(this, [this](CoreStatus status) { states << status; });
  }
  QList<CoreStatus> states;
};

using States = QList<CoreStatus>;

// The user's own proxy setting, as GNOME keeps it: a PAC address, and a corporate proxy beside it.
const QStringList kUsersProxy{
    QStringLiteral("org.gnome.system.proxy autoconfig-url 'http://wpad.corp.example/proxy.pac'"),
    QStringLiteral("org.gnome.system.proxy ignore-hosts ['localhost', '127.0.0.0/8']"),
    QStringLiteral("org.gnome.system.proxy mode 'auto'"),
    QStringLiteral("org.gnome.system.proxy.http host 'proxy.corp.example'"),
    QStringLiteral("org.gnome.system.proxy.http port 3128"),
    QStringLiteral("org.gnome.system.proxy.https host ''"),
    QStringLiteral("org.gnome.system.proxy.https port 0"),
    QStringLiteral("org.gnome.system.proxy.socks host ''"),
    QStringLiteral("org.gnome.system.proxy.socks port 0"),
};

// A stand-in for gsettings in folder that keeps its values in folder/gsettings.store, one
// "schema key value" line each (the value in GVariant text, as gsettings prints it), and
// answers get, set and list-recursively from them.
void statefulGsettings(const QString &folder, const QStringList &values)
{
  QDir().mkpath(folder);
  const QString store = QDir(folder).filePath(QStringLiteral("gsettings.store"));
  QFile storeFile(store);
  QVERIFY(storeFile.open(QIODevice::WriteOnly));
  storeFile.write((values.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  storeFile.close();
  QFile script(QDir(folder).filePath(QStringLiteral("gsettings")));
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write(
      QStringLiteral("#!/bin/sh\n"
                     "store='%1'\n"
                     "case \"$1\" in\n"
                     "get) awk -v s=\"$2\" -v k=\"$3\" '$1 == s && $2 == k { sub(/^[^ ]+ [^ ]+ /, \"\"); print; exit }' \"$store\" ;;\n"
                     "set) awk -v s=\"$2\" -v k=\"$3\" '!($1 == s && $2 == k)' \"$store\" > \"$store.new\"\n"
                     "     printf '%s %s %s\\n' \"$2\" \"$3\" \"$4\" >> \"$store.new\"; mv \"$store.new\" \"$store\" ;;\n"
                     "list-recursively) awk -v s=\"$2\" 'index($1, s) == 1' \"$store\" | sort ;;\n"
                     "*) exit 1 ;;\n"
                     "esac\n")
          .arg(store)
          .toUtf8());
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// What the stateful gsettings in folder holds now, sorted.
QStringList gsettingsValues(const QString &folder)
{
  QFile store(QDir(folder).filePath(QStringLiteral("gsettings.store")));
  if (!store.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(store.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  lines.sort();
  return lines;
}

QString gsettingsValue(const QString &folder, const QString &schemaAndKey)
{
  for (const QString &line : gsettingsValues(folder)) {
    if (line.startsWith(schemaAndKey + QLatin1Char(' '))) return line.mid(schemaAndKey.size() + 1);
  }
  return {};
}

// Writes content to path, readable by every user (the tests that run as another user read it).
bool writeFile(const QString &path, const QByteArray &content)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
         file.setPermissions(file.permissions() | QFile::ReadOther);
}

// core_host's environment: its folders under home, the desktop named (none when empty), tools
// first on PATH when given.
QProcessEnvironment hostEnvironment(const QString &home, const QString &desktop = {}, const QString &tools = {},
                                    const QByteArray &path = {})
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
    environment.insert(QString::fromLatin1(name), home);
  if (desktop.isEmpty())
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  else
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
  if (!tools.isEmpty()) environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + QString::fromLocal8Bit(path));
  return environment;
}

// Reads the host's standard output into output until it reports "state connected".
bool waitForConnected(QProcess &host, QByteArray &output)
{
  while (!output.contains("state connected") && host.waitForReadyRead(10000))
    output += host.readAllStandardOutput();
  if (!output.contains("state connected")) qWarning().noquote() << output + host.readAllStandardError();
  return output.contains("state connected");
}

// core_host run with an environment of its own, and the cores it runs. Whatever the test leaves
// running (a failed check ends it early) ends with the run: any core noted is killed, so that none
// outlives the test, then the host.
struct HostRun
{
  // The build's core_host.
  static QString builtHost() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("core_host")); }

  HostRun(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments)
  {
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
  }
  ~HostRun()
  {
    for (qint64 pid : cores) {
      if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
    }
  }
  HostRun(const HostRun &) = delete;
  HostRun &operator=(const HostRun &) = delete;

  // Waits for the host to report "state connected", then notes the cores it runs.
  bool connected()
  {
    if (!waitForConnected(host, output)) return false;
    cores = ::cores(host.processId());
    return true;
  }

  QProcess host;
  QByteArray output; // what the host printed, as far as read
  QList<qint64> cores;
};

// A tun inbound beside the mixed one, and the stand-in told to need CAP_NET_ADMIN for it.
QByteArray tunCoreConfig()
{
  Json config = Json::parse(coreConfig(Json::object({{"need_capability", true}})).toStdString());
  config["inbounds"].push_back(Json::object({{"type", "tun"}, {"tag", "tun-in"}, {"address", Json::array({"172.19.0.1/30"})}}));
  return QByteArray::fromStdString(config.dump(2));
}

// home opened to every user, with tunCoreConfig() in it; its path, empty when that failed.
QString sharedTunConfig(const QTemporaryDir &home)
{
  const QString path = home.filePath(QStringLiteral("tun.json"));
  using P = QFileDevice;
  const bool opened = QFile::setPermissions(home.path(), P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::WriteGroup |
                                                             P::ExeGroup | P::ReadOther | P::WriteOther | P::ExeOther);
  return opened && writeFile(path, tunCoreConfig()) ? path : QString();
}

// Whether the process holds CAP_NET_ADMIN in its effective set.
bool hasNetAdmin(qint64 pid)
{
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("CapEff:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 12) & 1U;
  }
  return false;
}

// An installed client of its own, readable by every user: core_host and a copy of the stand-in
// core where the client looks for it, the core given the tunnel's capabilities when asked.
struct Installed
{
  explicit Installed(bool capabilities)
  {
    const QString bin = dir.filePath(QStringLiteral("data/resources/assets/bin"));
    host = dir.filePath(QStringLiteral("core_host"));
    core = QDir(bin).filePath(QStringLiteral("velka_core"));
    const QString setcap = QStandardPaths::findExecutable(QStringLiteral("setcap"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (capabilities && setcap.isEmpty()) qWarning("setcap (libcap2-bin) is needed");
    ready = QDir().mkpath(bin) && QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("core_host")), host) &&
            QFile::copy(QDir(Paths::assetsBin()).filePath(QStringLiteral("velka_core")), core) &&
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), dir.path()}) == 0 &&
            (!capabilities ||
             (!setcap.isEmpty() && QProcess::execute(setcap, {QStringLiteral("cap_net_admin,cap_net_bind_service+ep"), core}) == 0));
  }
  QTemporaryDir dir;
  QString host;
  QString core;
  bool ready = false;
};

// What the tests of a packaged core run by a user share: setpriv, an installed client whose
// core has the tunnel's capabilities, a tun configuration in a home every user may read, and
// setpriv's arguments that run a program as nobody.
struct CapableCoreRun
{
  QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  Installed installed{true};
  QTemporaryDir home;
  QString config = sharedTunConfig(home);
  const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                             QStringLiteral("--")};
};

// The core's configuration with a mixed inbound that points the system proxy at it.
QByteArray proxyCoreConfig(const Json &switches = Json::object())
{
  Json config = Json::parse(coreConfig(switches).toStdString());
  config["inbounds"][0]["set_system_proxy"] = true;
  return QByteArray::fromStdString(config.dump(2));
}

} // namespace

class TestCoreControl : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;
  QByteArray _previousPath;
  QByteArray _previousDesktop;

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
    const QString failure = failureOf(testCoreControl().startVPN(configuration));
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
    testCoreControl().log().clear();
  }

  void cleanup()
  {
    if (testCoreControl().hasCurrentCore()) QCoro::waitFor(testCoreControl().stopVPN());
    for (qint64 pid : myCores())
      ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY(myCores().isEmpty());
  }

  void logKeepsTheLast2000Entries()
  {
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    for (int i = 1; i <= 2001; ++i)
      testCoreControl().log().add(QString::number(i));
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList logs = testCoreControl().log().entries();
    QCOMPARE(logs.size(), 2000);
    QCOMPARE(messages().first(), QStringLiteral("2"));
    QCOMPARE(messages().last(), QStringLiteral("2001"));
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral("^\\[(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\] 2$")).match(logs.first());
    QVERIFY2(stamp.hasMatch(), qPrintable(logs.first()));
    const QDateTime written = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(written >= before && written <= after, qPrintable(stamp.captured(1)));

    // A copy handed out stays as it was.
    testCoreControl().log().add(QStringLiteral("later"));
    testCoreControl().log().clear();
    QCOMPARE(logs.size(), 2000);
    QVERIFY(logs.last().endsWith(QLatin1String("] 2001")));
    QVERIFY(testCoreControl().log().entries().isEmpty());
  }

  void statesReachListenersOneStepLater()
  {
    StateRecorder early;
    QCoro::waitFor(testCoreControl().stopVPN());
    // Set, not yet delivered: a listener added now does not get them.
    QVERIFY(early.states.isEmpty());
    StateRecorder late;
    QTRY_COMPARE(early.states, (States{CoreStatus::disconnecting, CoreStatus::disconnected}));
    QCoreApplication::processEvents();
    QVERIFY(late.states.isEmpty());
    QCOMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
  }

  // No core of ours set a proxy: a stop (and a press, which puts back only what a core of ours
  // set) leaves the user's setting alone, whichever desktop keeps it.
  void stopWithoutACoreChangesNoProxy_data()
  {
    QTest::addColumn<QStringList>("tools");
    QTest::newRow("GNOME") << QStringList{QStringLiteral("gsettings")};
    QTest::newRow("KDE 6") << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("kreadconfig6"), QStringLiteral("dbus-send")};
    QTest::newRow("KDE 5") << QStringList{QStringLiteral("kwriteconfig5"), QStringLiteral("kreadconfig5")};
  }

  void stopWithoutACoreChangesNoProxy()
  {
    QFETCH(QStringList, tools);
    fakeTools(tools);
    StateRecorder recorder;
    QCOMPARE(QCoro::waitFor(testCoreControl().stopVPN()), QString());
    QCoro::waitFor(testCoreControl().putBackProxy());
    QTRY_COMPARE(recorder.states, (States{CoreStatus::disconnecting, CoreStatus::disconnected}));
    QTest::qWait(200); // a tool started in the background would have written by now
    QCOMPARE(proxyCalls(), QStringList());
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
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), configuration);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    const QString executable = QDir(Paths::assetsBin()).filePath(QStringLiteral("velka_core"));
    QCOMPARE(messages().value(0), QStringLiteral("Starting process: %1 run -c %2 -D %3").arg(executable, path, cache));
    // The stand-in refuses to start without the core's two environment switches.
    QTRY_VERIFY(messages().filter(QStringLiteral("sing-box started")).size() == 1);
    QVERIFY(messages().filter(QStringLiteral("FATAL")).isEmpty());
    const QList<qint64> running = myCores();
    QCOMPARE(running.size(), 1);

    QCoro::waitFor(testCoreControl().stopVPN());
    QTRY_COMPARE(recorder.states, (States{CoreStatus::connected, CoreStatus::disconnecting, CoreStatus::disconnected}));
    QTRY_VERIFY(!alive(running[0]));
    QCOMPARE(proxyCalls(), QStringList()); // the configuration sets no system proxy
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
    QCOMPARE(output, QStringLiteral("线路 ok\n"));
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
    QCoro::Task<QString> first = catchFailure(testCoreControl().startVPN(coreConfig()));
    QCoro::Task<QString> second = catchFailure(testCoreControl().startVPN(coreConfig()));
    QCOMPARE(QCoro::waitFor(first), QString());
    QCOMPARE(QCoro::waitFor(second), QString());
    QTRY_COMPARE(myCores().size(), 1);
  }

  // The core cannot start because another VPN holds the tunnel device or its routes: it writes
  // its FATAL line and ends. The core control reports it once (the root tells the user), and stops.
  void otherVpnAtTheStartStops_data()
  {
    QTest::addColumn<QByteArray>("switches");
    QTest::newRow("busy") << QByteArray("{'start_failure': 'configure tun interface: device or resource busy'}");
    QTest::newRow("file exists") << QByteArray("{'start_failure': 'add route: file exists'}");
    QTest::newRow("both in one line") << QByteArray("{'start_failure': 'device or resource busy; add route: file exists'}");
    QTest::newRow("the line cut across two chunks")
        << QByteArray("{'start_failure': 'configure tun interface: device or resource busy', 'start_failure_split_at': 40}");
    QTest::newRow("a core that never says it started")
        << QByteArray("{'quiet_start': true, 'stderr': 'ERROR[0000] open interface: device or resource busy\\n'}");
    QTest::newRow("the core's timestamped form")
        << QByteArray("{'quiet_start': true, 'stderr': '+0800 2024-05-01 09:03:07 FATAL start service: device or resource busy\\n'}");
    QTest::newRow("the bare message") << QByteArray("{'start_failure': 'device or resource busy'}");
  }

  void otherVpnAtTheStartStops()
  {
    QFETCH(QByteArray, switches);
    QSignalSpy reported(&testCoreControl(), &NativeUtil::otherVpnInTheWay);
    StateRecorder recorder;
    startCore(coreConfig(j(switches)));
    const QList<qint64> running = myCores();
    // Never connected: the core said it was in the way before it said it started.
    QTRY_COMPARE(recorder.states, (States{CoreStatus::disconnecting, CoreStatus::disconnected}));
    QVERIFY2(!messages().filter(QStringLiteral("[STDERR] ")).filter(QStringLiteral("busy")).isEmpty() ||
                 !messages().filter(QStringLiteral("[STDERR] ")).filter(QStringLiteral("file exists")).isEmpty(),
             qPrintable(messages().join(QLatin1Char('\n'))));
    QTRY_VERIFY(running.isEmpty() || !alive(running[0]));
    QTest::qWait(100);
    QCOMPARE(recorder.states.size(), 2);
    QCOMPARE(reported.size(), 1);
  }

  // The core logs every connection on standard error, and a site may be named "busy...": once it
  // has started, its lines are log entries and nothing more, ERROR lines included.
  void busyAfterTheStartIsOnlyLogged_data()
  {
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<QString>("logged");
    QTest::newRow("connections to busy sites") << QByteArray(
                                                      "{'connections': ['busybox.net:443', 'files-exists.example:80', 'busy.example:443']}")
                                               << QStringLiteral("inbound connection to busybox.net:443");
    QTest::newRow("an ERROR line after the start")
        << QByteArray("{'stderr': 'ERROR[0001] [1001 3ms] connection: open connection to busybox.net:443: device or resource busy\\n'}")
        << QStringLiteral("open connection to busybox.net:443");
    QTest::newRow("after the real core's own started line")
        << QByteArray("{'quiet_start': true, 'stderr': 'INFO[0000] sing-box started (0.31s)\\n"
                      "ERROR[0001] [1001 3ms] connection: open connection to busybox.net:443: device or resource busy\\n'}")
        << QStringLiteral("open connection to busybox.net:443");
    QTest::newRow("a FATAL line with file exists after the start")
        << QByteArray("{'stderr': 'FATAL[0002] inbound/mixed[mixed-in]: file exists\\n'}") << QStringLiteral("file exists");
  }

  void busyAfterTheStartIsOnlyLogged()
  {
    QFETCH(QByteArray, switches);
    QFETCH(QString, logged);
    QSignalSpy reported(&testCoreControl(), &NativeUtil::otherVpnInTheWay);
    StateRecorder recorder;
    startCore(coreConfig(j(switches)));
    QTRY_VERIFY2(!messages().filter(logged).isEmpty(), qPrintable(messages().join(QLatin1Char('\n'))));
    QTest::qWait(200);
    QCOMPARE(recorder.states, States{CoreStatus::connected});
    QVERIFY(reported.isEmpty());
    QCOMPARE(myCores().size(), 1);
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);
  }

  void otherVpnOnStandardOutputIsOnlyLogged()
  {
    QSignalSpy reported(&testCoreControl(), &NativeUtil::otherVpnInTheWay);
    StateRecorder recorder;
    startCore(coreConfig(Json::object({{"stdout", "WARN[0000] tun device busy, file exists\n"}})));
    QTRY_VERIFY(stdoutText().contains(QStringLiteral("WARN[0000] tun device busy, file exists\n")));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.states, States{CoreStatus::connected});
    QVERIFY(reported.isEmpty());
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
    QVERIFY(!testCoreControl().hasCurrentCore());
  }

  // disconnected is said once the core has ended: asked with SIGTERM, given 2 s to take its
  // routes down, killed after that.
  void stopWaitsForTheCoreToEnd_data()
  {
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<bool>("killed");
    QTest::newRow("ends at once") << QByteArray("{}") << false;
    QTest::newRow("takes 800 ms to end") << QByteArray("{'sigterm_delay_ms': 800}") << false;
    QTest::newRow("ignores SIGTERM") << QByteArray("{'ignore_sigterm': true}") << true;
  }

  void stopWaitsForTheCoreToEnd()
  {
    QFETCH(QByteArray, switches);
    QFETCH(bool, killed);
    startCore(coreConfig(j(switches)));
    QTRY_VERIFY(messages().filter(QStringLiteral("sing-box started")).size() == 1);
    const QList<qint64> running = myCores();
    QCOMPARE(running.size(), 1);
    const QString marker = CrashRecovery::markerPath();
    QVERIFY(QFile::exists(marker));

    bool aliveAtDisconnected = true;
    bool markerAtDisconnected = true;
    QObject listener;
    testCoreControl().onStateChanged()->listen(&listener, [&](CoreStatus status) {
      if (status != CoreStatus::disconnected) return;
      aliveAtDisconnected = alive(running[0]);
      markerAtDisconnected = QFile::exists(marker);
    });
    QCoro::waitFor(testCoreControl().stopVPN());
    QCOMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    QVERIFY(!alive(running[0]));
    QTRY_VERIFY(!markerAtDisconnected);
    QVERIFY(!aliveAtDisconnected);
    QCOMPARE(!messages().filter(QStringLiteral("did not end within")).isEmpty(), killed);
  }

  void proxyComesBackAfterTheCore_data()
  {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("usersOwn"); // the user chose another proxy while the core ran
    QTest::newRow("stopped") << QStringLiteral("stop") << false;
    QTest::newRow("a core that ignores SIGTERM, stopped") << QStringLiteral("stop-ignored") << false;
    QTest::newRow("ended by itself") << QStringLiteral("exit") << false;
    QTest::newRow("killed by someone else") << QStringLiteral("kill") << false;
    QTest::newRow("killed after the user chose another proxy") << QStringLiteral("kill") << true;
  }

  // The core points the desktop's proxy at itself while it runs; afterwards the user has their
  // own back (a PAC address and a corporate proxy here), unless they chose another meanwhile.
  void proxyComesBackAfterTheCore()
  {
    QFETCH(QString, how);
    QFETCH(bool, usersOwn);
    const QString tools = _home.filePath(QStringLiteral("stateful-tools"));
    statefulGsettings(tools, kUsersProxy);
    qputenv("PATH", (tools + QLatin1Char(':') + QString::fromLocal8Bit(_previousPath)).toLocal8Bit());
    QFile::remove(ProxyGuard::snapshotPath());

    Json switches = Json::object();
    if (how == QLatin1String("exit")) switches["exit_after_ms"] = 1500;
    if (how == QLatin1String("stop-ignored")) switches["ignore_sigterm"] = true;
    StateRecorder recorder;
    startCore(proxyCoreConfig(switches));
    // The stand-in, as the core, sets the proxy as it starts.
    QTRY_COMPARE(gsettingsValue(tools, QStringLiteral("org.gnome.system.proxy mode")), QStringLiteral("'manual'"));
    QTRY_COMPARE(gsettingsValue(tools, QStringLiteral("org.gnome.system.proxy.http port")), QStringLiteral("2080"));
    QVERIFY(QFile::exists(ProxyGuard::snapshotPath()));
    QStringList expected = kUsersProxy;
    if (usersOwn) {
      QProcess::execute(tools + QStringLiteral("/gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy.http"),
                                                               QStringLiteral("host"), QStringLiteral("'other.example'")});
      expected = gsettingsValues(tools);
    }

    if (how.startsWith(QLatin1String("stop"))) {
      QCoro::waitFor(testCoreControl().stopVPN());
    } else if (how == QLatin1String("kill")) {
      ::kill(pid_t(myCores().value(0)), SIGKILL);
    }
    // The connected broadcast reaches the recorder a step after the start, so the list may
    // still be empty here.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.states.value(recorder.states.size() - 1, CoreStatus::none), CoreStatus::disconnected, 10000);
    QTRY_COMPARE(gsettingsValues(tools), expected);
    QTRY_VERIFY(!QFile::exists(ProxyGuard::snapshotPath()));
  }

  void runFailsWhenTheCoreIsMissing()
  {
    const auto log = std::make_shared<CoreLogBuffer>();
    ProcessManager manager(_home.filePath(QStringLiteral("no-such-core")), {QStringLiteral("run")}, log);
    QVERIFY(!failureOf(manager.run()).isEmpty());
    QVERIFY(!manager.isStarted());
    QVERIFY(log->entries().last().contains(QLatin1String("] Process failed to start: ")));
  }

  void waysOutStopTheCoreWithStatusZero_data()
  {
    QTest::addColumn<QString>("way"); // a signal's name, or "quit"
    QTest::addColumn<bool>("whileStarting");
    QTest::newRow("SIGINT") << QStringLiteral("sigint") << false;
    QTest::newRow("SIGTERM (kill, a session manager)") << QStringLiteral("sigterm") << false;
    QTest::newRow("SIGHUP (a log-out)") << QStringLiteral("sighup") << false;
    QTest::newRow("Quit while connected") << QStringLiteral("quit") << false;
    QTest::newRow("Quit while the core is starting") << QStringLiteral("quit") << true;
    QTest::newRow("SIGTERM while the core is starting") << QStringLiteral("sigterm") << true;
  }

  void waysOutStopTheCoreWithStatusZero()
  {
    QFETCH(QString, way);
    QFETCH(bool, whileStarting);
    const QString configPath = _home.filePath(QStringLiteral("host.json"));
    QVERIFY(writeFile(configPath, coreConfig()));
    QTemporaryDir hostHome;
    HostRun run(hostEnvironment(hostHome.path()), HostRun::builtHost(), {configPath});
    QProcess &host = run.host;
    QByteArray &output = run.output;
    const QList<qint64> &running = run.cores;
    QVERIFY(host.waitForStarted());
    if (!whileStarting) {
      QVERIFY(run.connected());
      QCOMPARE(running.size(), 1);
    } else {
      QTest::qWait(300); // within the second the start waits before the core begins
    }

    const int signal = way == QLatin1String("sigint") ? SIGINT : way == QLatin1String("sigterm") ? SIGTERM : SIGHUP;
    if (way == QLatin1String("quit"))
      host.write("quit\n");
    else
      ::kill(pid_t(host.processId()), signal);
    QVERIFY(host.waitForFinished(10000));
    output += host.readAllStandardOutput();
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(output.contains("exit: " + way.toLatin1() + "\n"), way != QLatin1String("quit"));
    for (qint64 pid : running)
      QTRY_VERIFY(!alive(pid));
    QVERIFY2(!output.contains("state connected") || !whileStarting, output.constData());
    QTest::qWait(whileStarting ? 1500 : 0); // past the start's pause: nothing starts late
    QVERIFY(cores(host.processId()).isEmpty());
    QVERIFY(!QFile::exists(hostHome.filePath(QStringLiteral("velka/core-running")))); // nothing for the next start to recover
  }

  // Killed outright while connected: the core ends with its client (it asked the kernel for
  // SIGTERM when its parent goes) and takes its proxy down, as the core does when it ends; the
  // marker and the user's proxy setting stay, and the next start puts the setting back and says so.
  void aStartAfterAKillWhileConnectedCleansUp()
  {
    const QString configPath = _home.filePath(QStringLiteral("killed.json"));
    QVERIFY(writeFile(configPath, proxyCoreConfig()));
    QTemporaryDir hostHome;
    const QString tools = hostHome.filePath(QStringLiteral("tools"));
    statefulGsettings(tools, kUsersProxy);
    const QProcessEnvironment environment = hostEnvironment(hostHome.path(), QStringLiteral("GNOME"), tools, _previousPath);
    const QString hostPath = HostRun::builtHost();
    HostRun run(environment, hostPath, {configPath});
    QProcess &host = run.host;
    QVERIFY(host.waitForStarted());
    QVERIFY(run.connected());
    const QList<qint64> &running = run.cores;
    QCOMPARE(running.size(), 1);
    QTRY_COMPARE(gsettingsValue(tools, QStringLiteral("org.gnome.system.proxy mode")), QStringLiteral("'manual'"));

    ::kill(pid_t(host.processId()), SIGKILL);
    QVERIFY(host.waitForFinished(10000));
    QTRY_VERIFY(!alive(running[0])); // the core ended with its client
    QTRY_COMPARE(gsettingsValue(tools, QStringLiteral("org.gnome.system.proxy mode")), QStringLiteral("'none'"));
    const QString marker = hostHome.filePath(QStringLiteral("velka/core-running"));
    QVERIFY2(QFile::exists(marker), qPrintable(QDir(hostHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ')));

    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(hostPath, {QStringLiteral("--recover")});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("recovered\n"));
    QVERIFY(next.readAllStandardError().contains("the last run ended while its core was running"));
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(gsettingsValues(tools), kUsersProxy);

    // A clean run leaves nothing to recover.
    next.start(hostPath, {QStringLiteral("--recover")});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("nothing to recover\n"));
  }

  // Whether the core can create its tunnel, asked the way a connect asks it, against what the
  // kernel then does with the core: the stand-in, told to need CAP_NET_ADMIN for its tun inbound,
  // starts exactly when the answer is yes. The users and capabilities are real: root is needed to
  // change them.
  void checkVPNAuthAgreesWithTheKernel_data()
  {
    QTest::addColumn<QStringList>("as"); // setpriv's options; none: this process's user
    QTest::addColumn<bool>("fileCapabilities");
    QTest::addColumn<bool>("allowed");
    const QStringList user{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    QTest::newRow("root") << QStringList() << false << true;
    QTest::newRow("root without CAP_NET_ADMIN") << QStringList{QStringLiteral("--bounding-set=-net_admin")} << false << false;
    QTest::newRow("a user") << user << false << false;
    QTest::newRow("a user, the core with its file capabilities") << user << true << true;
  }

  void checkVPNAuthAgreesWithTheKernel()
  {
    QFETCH(QStringList, as);
    QFETCH(bool, fileCapabilities);
    QFETCH(bool, allowed);
    if (::geteuid() != 0) QSKIP("changing users and giving file capabilities needs root");
    qputenv("PATH", _previousPath); // the system's tools, not the stand-ins
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed");

    Installed installed(fileCapabilities);
    QVERIFY(installed.ready);
    const QString host = installed.host;
    const QString core = installed.core;
    QTemporaryDir home;
    const QString tunConfig = sharedTunConfig(home);
    QVERIFY(!tunConfig.isEmpty());

    QProcessEnvironment environment = hostEnvironment(home.path());
    environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
    environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));
    const auto run = [&](const QString &program, const QStringList &arguments) {
      QProcess process;
      process.setProcessEnvironment(environment);
      if (as.isEmpty())
        process.start(program, arguments);
      else
        process.start(setpriv, as + QStringList{QStringLiteral("--"), program} + arguments);
      if (!process.waitForStarted() || !process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
      }
      return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };

    // The press: a member's connect asks first, and says so when the answer is no.
    const QString pressed = run(host, {QStringLiteral("--press")});
    if (allowed)
      QVERIFY2(pressed.contains(QStringLiteral("state connectError")), qPrintable(pressed)); // asked the service (not there)
    else
      QVERIFY2(pressed.contains(QStringLiteral("state disconnected desc （") + Texts::current().vpnAuthFailed() + QStringLiteral("）")),
               qPrintable(pressed));

    // The kernel agrees: the core that needs the capability starts, or ends as the core does.
    QProcess coreRun;
    coreRun.setProcessEnvironment(environment);
    const QStringList coreArguments{QStringLiteral("run"), QStringLiteral("-c"), tunConfig, QStringLiteral("-D"), home.path()};
    if (as.isEmpty())
      coreRun.start(core, coreArguments);
    else
      coreRun.start(setpriv, as + QStringList{QStringLiteral("--"), core} + coreArguments);
    QVERIFY(coreRun.waitForStarted());
    QByteArray output;
    while (!output.contains("sing-box started") && coreRun.state() == QProcess::Running && coreRun.waitForReadyRead(10000))
      output += coreRun.readAllStandardError();
    coreRun.terminate();
    coreRun.waitForFinished(10000);
    output += coreRun.readAllStandardError();
    QVERIFY2(output.contains("sing-box started") == allowed, output.constData());
    if (!allowed) QVERIFY2(output.contains("configure tun interface: operation not permitted"), output.constData());
  }

  // The kernel forgets a core's request to hear of its client's end when the core's file has
  // capabilities, as the packaged core does; its guard ends it instead. A user's client, killed
  // outright while connected with such a core, leaves no core behind.
  void aCapableCoreEndsWithItsClientKilledOutright()
  {
    if (::geteuid() != 0) QSKIP("changing users and giving file capabilities needs root");
    qputenv("PATH", _previousPath); // the system's tools, not the stand-ins
    CapableCoreRun run;
    QVERIFY2(!run.setpriv.isEmpty(), "setpriv (util-linux) is needed");
    QVERIFY(run.installed.ready);
    QVERIFY(!run.config.isEmpty());
    HostRun hostRun(hostEnvironment(run.home.path()), run.setpriv, run.asNobody + QStringList{run.installed.host, run.config});
    QProcess &host = hostRun.host;
    QVERIFY(host.waitForStarted());
    // setpriv ran core_host in its own place: the core is core_host's child.
    QVERIFY(hostRun.connected());
    const QList<qint64> &running = hostRun.cores;
    QCOMPARE(running.size(), 1);
    QTRY_VERIFY(hasNetAdmin(running[0])); // the file's capability took effect

    ::kill(pid_t(host.processId()), SIGKILL);
    QVERIFY(host.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(running[0]), 5000);
  }

  // A process started from a file with capabilities cannot be looked into by its own user (its
  // "exe" link is closed to them): a stray packaged core is still found by its name and ended.
  void aStrayCapableCoreIsEndedByName()
  {
    if (::geteuid() != 0) QSKIP("changing users and giving file capabilities needs root");
    qputenv("PATH", _previousPath);
    CapableCoreRun run;
    QVERIFY2(!run.setpriv.isEmpty(), "setpriv (util-linux) is needed");
    QVERIFY(run.installed.ready);
    QVERIFY(!run.config.isEmpty());
    const QTemporaryDir &home = run.home;

    QProcess stray;
    QProcessEnvironment environment = hostEnvironment(home.path());
    environment.insert(QStringLiteral("ENABLE_DEPRECATED_SPECIAL_OUTBOUNDS"), QStringLiteral("true"));
    environment.insert(QStringLiteral("ENABLE_DEPRECATED_TUN_ADDRESS_X"), QStringLiteral("true"));
    stray.setProcessEnvironment(environment);
    stray.setReadChannel(QProcess::StandardError);
    stray.start(run.setpriv, run.asNobody + QStringList{run.installed.core, QStringLiteral("run"), QStringLiteral("-c"), run.config,
                                                        QStringLiteral("-D"), home.path()});
    QVERIFY(stray.waitForStarted());
    QByteArray output;
    while (!output.contains("sing-box started") && stray.waitForReadyRead(10000))
      output += stray.readAllStandardError();
    QVERIFY2(output.contains("sing-box started"), output.constData());
    const auto reap = qScopeGuard([&stray] { stray.kill(); });

    // The last run left its marker: the next start ends stray cores, as that user.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("velka"))));
    QVERIFY(writeFile(home.filePath(QStringLiteral("velka/core-running")), "core started by an earlier run\n"));
    QVERIFY(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), home.path()}) == 0);
    QProcess next;
    next.setProcessEnvironment(hostEnvironment(home.path()));
    next.start(run.setpriv, run.asNobody + QStringList{run.installed.host, QStringLiteral("--recover")});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("recovered\n"));
    QVERIFY(stray.waitForFinished(5000));
    QCOMPARE(stray.exitStatus(), QProcess::CrashExit);
    QCOMPARE(stray.exitCode(), SIGKILL);
  }
};

QTEST_GUILESS_MAIN(TestCoreControl)
#include "test_core_control.moc"
