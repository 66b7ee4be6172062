// The Windows platform layer run for real (under Wine here): the folders, the single-instance
// guard, the core started as a child .exe, stopped, killed and found again by its path, and the
// system proxy in WinINet's registry values, read back with reg.exe, and the task that starts the
// client at logon: its definition, read back, and registered with the local Task Scheduler.
#include <QtTest>

#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include <windows.h>

// After windows.h, which they build on.
#include <sddl.h>
#include <tlhelp32.h>

#include "common/paths.h"
#include "core/core_log_buffer.h"
#include "core/core_status_stream.h"
#include "core/crash_recovery.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "core/proxy_guard.h"
#include "core_processes.h"
#include "log_capture.h"
#include "platform/app_dirs.h"
#include "platform/device_info.h"
#include "platform/instance_guard.h"
#include "platform/login_start.h"
#include "platform/process_killer.h"
#include "platform/screen_reader.h"
#include "platform/system_proxy.h"
#include "platform/windows/login_task.h"
#include "test_support.h"
#include "json/json_fwd.h"

namespace {

const QString kInternetSettings = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

struct Running
{
  DWORD pid;
  QString image; // the full path of its executable
};

// The live processes whose executable file is named name, found with a snapshot of the test's own.
QList<Running> runningNamed(const QString &name)
{
  QList<Running> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (QString::fromWCharArray(entry.szExeFile).compare(name, Qt::CaseInsensitive) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t image[MAX_PATH * 4];
    DWORD size = DWORD(std::size(image));
    DWORD exitCode = 0;
    if (QueryFullProcessImageNameW(process, 0, image, &size) && GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE)
      found << Running{entry.th32ProcessID, QString::fromWCharArray(image, int(size))};
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

// The processes whose image path is path.
QList<DWORD> processesRunning(const QString &path)
{
  QList<DWORD> found;
  for (const Running &process : runningNamed(QFileInfo(path).fileName())) {
    if (QDir::fromNativeSeparators(process.image).compare(QDir::fromNativeSeparators(path), Qt::CaseInsensitive) == 0) found << process.pid;
  }
  return found;
}

// The image paths of the processes named name, for a failure's message.
QStringList imagesNamed(const QString &name)
{
  QStringList found;
  for (const Running &process : runningNamed(name))
    found << process.image;
  return found;
}

// A configuration the stand-in core accepts: one mixed inbound, direct out.
QByteArray coreConfig(const Json &switches = Json::object())
{
  Json config = Json::parse(R"({"log": {"level": "info"},
    "inbounds": [{"type": "mixed", "tag": "mixed-in", "listen": "127.0.0.1", "listen_port": 2080}],
    "outbounds": [{"type": "direct", "tag": "direct"}], "route": {"final": "direct"}})");
  config["stand_in"] = switches;
  return QByteArray::fromStdString(config.dump(2));
}

// reg.exe's answer for one value of the LAN settings: its data, empty when the value is absent.
QString regQuery(const QString &value)
{
  QProcess reg;
  reg.start(QStringLiteral("reg"), {QStringLiteral("query"), kInternetSettings, QStringLiteral("/v"), value});
  if (!reg.waitForFinished(30000) || reg.exitCode() != 0) return {};
  // "    ProxyServer    REG_SZ    127.0.0.1:2080"
  for (const QString &line : QString::fromLocal8Bit(reg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QStringList fields = line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}|\\t")));
    if (fields.size() >= 3 && fields[0].compare(value, Qt::CaseInsensitive) == 0) return fields.mid(2).join(QLatin1Char(' ')).trimmed();
  }
  return {};
}

bool regAdd(const QString &value, const QString &type, const QString &data)
{
  QProcess reg; // its "completed successfully" stays out of the test's log
  reg.start(QStringLiteral("reg"), {QStringLiteral("add"), kInternetSettings, QStringLiteral("/v"), value, QStringLiteral("/t"), type,
                                    QStringLiteral("/d"), data, QStringLiteral("/f")});
  return reg.waitForFinished(30000) && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0;
}

// What a core with a system-proxy inbound leaves in the registry while it runs.
bool setCoresProxy()
{
  return regAdd(QStringLiteral("ProxyEnable"), QStringLiteral("REG_DWORD"), QStringLiteral("1")) &&
         regAdd(QStringLiteral("ProxyServer"), QStringLiteral("REG_SZ"), QStringLiteral("127.0.0.1:2080"));
}

// The child side of the instance-guard test: holds the guard of a folder until its input closes.
int holdGuard(const QString &folder)
{
  const bool held = InstanceGuard::acquire(folder);
  std::cout << (held ? "held" : "refused") << std::endl;
  if (held) {
    std::string line;
    std::getline(std::cin, line);
  }
  return 0;
}

} // namespace

class TestWindowsPlatform : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;

  QString guardChild(QProcess &child, const QString &folder)
  {
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-guard"), folder});
    if (!child.waitForReadyRead(30000)) return QStringLiteral("no answer");
    return QString::fromLatin1(child.readLine()).trimmed();
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(QFile::exists(NativeUtil::coreExecutable()));
    qputenv("APPDATA", QDir::toNativeSeparators(_home.filePath(QStringLiteral("Roaming"))).toLocal8Bit());
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(_home.filePath(QStringLiteral("Local"))).toLocal8Bit());
  }

  void cleanup() { QCoro::waitFor(testCoreControl().stopVPN()); }

  void productNameFollowsTheBuild_data()
  {
    QTest::addColumn<QString>("registry");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("shown");
    QTest::newRow("10, 22H2") << QStringLiteral("Windows 10 Pro") << 19045 << QStringLiteral("Windows 10 Pro");
    QTest::newRow("11, first build") << QStringLiteral("Windows 10 Home") << 22000 << QStringLiteral("Windows 11 Home");
    QTest::newRow("11, 23H2") << QStringLiteral("Windows 10 Pro for Workstations") << 22631
                              << QStringLiteral("Windows 11 Pro for Workstations");
    QTest::newRow("no edition") << QStringLiteral("Windows 10") << 26100 << QStringLiteral("Windows 11");
    QTest::newRow("already right") << QStringLiteral("Windows 11 Pro") << 26100 << QStringLiteral("Windows 11 Pro");
    QTest::newRow("server") << QStringLiteral("Windows Server 2022 Datacenter") << 20348
                            << QStringLiteral("Windows Server 2022 Datacenter");
    QTest::newRow("build unknown") << QStringLiteral("Windows 10 Pro") << 0 << QStringLiteral("Windows 10 Pro");
    QTest::newRow("not ten") << QStringLiteral("Windows 100") << 22631 << QStringLiteral("Windows 100");
  }

  void productNameFollowsTheBuild()
  {
    QFETCH(QString, registry);
    QFETCH(int, build);
    QFETCH(QString, shown);
    QCOMPARE(DeviceInfo::windowsProductName(registry, build), shown);
  }

  void deviceIsDescribedFromTheSystem()
  {
    const DeviceInfo::Description d = DeviceInfo::read();
    QVERIFY(!d.productName.isEmpty()); // Wine's own says "Microsoft Windows 7", or what its version is set to
    QVERIFY(!d.computerName.isEmpty());
    QVERIFY(!d.machineId.isEmpty());
  }

  // The profile roams with the user; what belongs to this computer does not.
  void machineFilesStayOnThisComputer()
  {
    const QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    QCOMPARE(QDir::fromNativeSeparators(AppDirs::configDir()), roaming + QStringLiteral("/velka"));
    QCOMPARE(QDir::fromNativeSeparators(AppDirs::machineDir()), local + QStringLiteral("/velka"));
    for (const QString &path : {CrashRecovery::markerPath(), ProxyGuard::snapshotPath()})
      QCOMPARE(QDir::fromNativeSeparators(path), local + QStringLiteral("/velka/") + QFileInfo(path).fileName());
    // The core's configuration and the rule sets it reads sit in Qt's local folders.
    const QString localFolders = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    QVERIFY2(!localFolders.contains(QLatin1String("/Roaming/")), qPrintable(localFolders));
    QVERIFY2(!QDir::fromNativeSeparators(NativeUtil::configPath()).contains(QLatin1String("/Roaming/")),
             qPrintable(NativeUtil::configPath()));
  }

  // One client per user, whichever session it runs in: the guard is a mutex of the global
  // namespace, and it goes with the process however that ends.
  void oneClientPerUserAcrossSessions()
  {
    const QString folder = _home.filePath(QStringLiteral("guard"));
    QProcess first;
    QCOMPARE(guardChild(first, folder), QStringLiteral("held"));
    const QByteArray id = QCryptographicHash::hash(folder.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const std::wstring name = L"Global\\velka-instance-" + QString::fromLatin1(id).toStdWString();
    HANDLE global = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    QVERIFY2(global, "the guard is not in the global namespace");
    CloseHandle(global);

    QProcess second;
    QCOMPARE(guardChild(second, folder), QStringLiteral("refused"));
    QVERIFY(second.waitForFinished(30000));

    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QProcess third;
    QCOMPARE(guardChild(third, folder), QStringLiteral("held"));
    third.closeWriteChannel();
    QVERIFY(third.waitForFinished(30000));
  }

  // The core runs as a child .exe in the cache folder, and a stop ends it.
  void coreStartsAndStops()
  {
    QCoro::waitFor(testCoreControl().startVPN(coreConfig(Json::object({{"report_cwd", true}}))));
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);
    QTRY_COMPARE(processesRunning(NativeUtil::coreExecutable()).size(), 1);
    const QString folder = QStringLiteral("working folder: ") + QDir::toNativeSeparators(NativeUtil::coreWorkingFolder());
    QTRY_VERIFY2(testCoreControl().log().entries().join(QLatin1Char('\n')).contains(folder, Qt::CaseInsensitive), qPrintable(folder));
    QCoro::waitFor(testCoreControl().stopVPN());
    QCOMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    QTRY_VERIFY(processesRunning(NativeUtil::coreExecutable()).isEmpty());
    QVERIFY(!QFile::exists(CrashRecovery::markerPath()));
  }

  // A console program has no window to close: a stop sends Ctrl+Break to the core's own process
  // group, and the core ends by itself within its grace (it is not killed), as the real core
  // takes its tunnel and proxy down then.
  void aStopAsksTheCoreToEndFirst()
  {
    // Windows gives a child started without a console window (Qt's CREATE_NO_WINDOW) a console
    // without a window, which another process may attach to; Wine 8 gives it none that
    // AttachConsole can join (ERROR_INVALID_HANDLE), so the stop falls back to the kill here.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
      QSKIP("Wine has no console to attach to for a child started without a console window");
    QCoro::waitFor(testCoreControl().startVPN(coreConfig()));
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);
    LogCapture said("velka.core");
    QCoro::waitFor(testCoreControl().stopVPN());
    QTRY_VERIFY(processesRunning(NativeUtil::coreExecutable()).isEmpty());
    QVERIFY2(said.count(QStringLiteral("the core could not be asked to end")) == 0, qPrintable(said.lines().join(QLatin1Char('\n'))));
    QVERIFY2(said.count(QStringLiteral("the core did not end within")) == 0, qPrintable(said.lines().join(QLatin1Char('\n'))));
  }

  // A core that ends by itself is noticed: the state goes to disconnected.
  void aCoreThatEndsDisconnects()
  {
    QCoro::waitFor(testCoreControl().startVPN(coreConfig(Json::object({{"exit_after_ms", 1500}}))));
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);
    QTRY_COMPARE_WITH_TIMEOUT(testCoreControl().currentState(), CoreStatus::disconnected, 15000);
    QVERIFY(processesRunning(NativeUtil::coreExecutable()).isEmpty());
  }

  // Only our own core file is ended: a program of the same name elsewhere is left alone.
  void strayCoresAreEndedByTheirPath()
  {
    const QString config = _home.filePath(QStringLiteral("stray.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(coreConfig());
    file.close();
    const QString elsewhere = _home.filePath(QStringLiteral("elsewhere/velka_core.exe"));
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    QFile::remove(elsewhere);
    QVERIFY(QFile::copy(NativeUtil::coreExecutable(), elsewhere));

    QProcess ours;
    startStandInCore(ours, config, _home.path());
    QVERIFY(ours.waitForStarted());
    QProcess other;
    startStandInCore(other, config, _home.path(), elsewhere);
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY2(processesRunning(elsewhere).size() == 1, qPrintable(imagesNamed(QStringLiteral("velka_core.exe")).join(QLatin1Char(' '))));

    ProcessKiller::killStrayCopies(NativeUtil::coreExecutable());
    QVERIFY(ours.waitForFinished(10000));
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    QVERIFY(other.waitForFinished(10000));
  }

  // The user's proxy comes back after the core's, in WinINet's registry values; a setting the
  // user changed while the core ran stays.
  void proxyComesBackInTheRegistry()
  {
    QVERIFY(regAdd(QStringLiteral("ProxyEnable"), QStringLiteral("REG_DWORD"), QStringLiteral("1")));
    QVERIFY(regAdd(QStringLiteral("ProxyServer"), QStringLiteral("REG_SZ"), QStringLiteral("proxy.corp.example:3128")));
    QVERIFY(regAdd(QStringLiteral("ProxyOverride"), QStringLiteral("REG_SZ"), QStringLiteral("*.corp.example;<local>")));
    const QByteArray before = QCoro::waitFor(SystemProxy::snapshot());
    QVERIFY(!before.isEmpty());

    QVERIFY(setCoresProxy());
    QVERIFY(QCoro::waitFor(SystemProxy::restore(before, 2080)));
    QCOMPARE(regQuery(QStringLiteral("ProxyServer")), QStringLiteral("proxy.corp.example:3128"));
    QCOMPARE(regQuery(QStringLiteral("ProxyEnable")), QStringLiteral("0x1"));
    QCOMPARE(regQuery(QStringLiteral("ProxyOverride")), QStringLiteral("*.corp.example;<local>"));

    // Another port is not the core's: the user's choice stays.
    QVERIFY(regAdd(QStringLiteral("ProxyServer"), QStringLiteral("REG_SZ"), QStringLiteral("127.0.0.1:8888")));
    QVERIFY(!QCoro::waitFor(SystemProxy::restore(before, 2080)));
    QCOMPARE(regQuery(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:8888"));

    // No proxy before the core: none after it.
    QVERIFY(regAdd(QStringLiteral("ProxyEnable"), QStringLiteral("REG_DWORD"), QStringLiteral("0")));
    const QByteArray direct = QCoro::waitFor(SystemProxy::snapshot());
    QVERIFY(setCoresProxy());
    QVERIFY(QCoro::waitFor(SystemProxy::restore(direct, 2080)));
    QCOMPARE(regQuery(QStringLiteral("ProxyEnable")), QStringLiteral("0x0"));
  }

  // A core that points the proxy at itself, ended by a stop: the user's own setting is back.
  void theUsersProxyIsBackAfterTheCore()
  {
    QVERIFY(regAdd(QStringLiteral("ProxyEnable"), QStringLiteral("REG_DWORD"), QStringLiteral("1")));
    QVERIFY(regAdd(QStringLiteral("ProxyServer"), QStringLiteral("REG_SZ"), QStringLiteral("proxy.corp.example:3128")));
    Json config = Json::parse(coreConfig().toStdString());
    config["inbounds"][0]["set_system_proxy"] = true;
    QCoro::waitFor(testCoreControl().startVPN(QByteArray::fromStdString(config.dump())));
    QCOMPARE(testCoreControl().currentState(), CoreStatus::connected);
    QTRY_COMPARE_WITH_TIMEOUT(regQuery(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:2080"), 15000);
    QVERIFY(QFile::exists(ProxyGuard::snapshotPath()));

    QCoro::waitFor(testCoreControl().stopVPN());
    QTRY_COMPARE_WITH_TIMEOUT(regQuery(QStringLiteral("ProxyServer")), QStringLiteral("proxy.corp.example:3128"), 15000);
    QCOMPARE(regQuery(QStringLiteral("ProxyEnable")), QStringLiteral("0x1"));
    QTRY_VERIFY(!QFile::exists(ProxyGuard::snapshotPath()));
  }

  // The task as the scheduler keeps it and gives it back, in the shapes it may have.
  void startAtLoginReadsTheStoredTask_data()
  {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("command"); // empty: a problem is reported
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">");
    const QString exec = QStringLiteral("<Actions Context=\"Author\"><Exec><Command>C:\\Velka\\velka.exe</Command>"
                                        "<Arguments>--hidden</Arguments></Exec></Actions>");
    QTest::newRow("as registered") << head + "<Settings><Enabled>true</Enabled></Settings>" + exec + "</Task>" << true
                                   << "\"C:\\Velka\\velka.exe\" --hidden";
    QTest::newRow("turned off by the user") << head + "<Settings><Enabled>false</Enabled></Settings>" + exec + "</Task>" << false
                                            << "\"C:\\Velka\\velka.exe\" --hidden";
    QTest::newRow("no Enabled: the schema's default")
        << head + "<Settings/>" + exec + "</Task>" << true << "\"C:\\Velka\\velka.exe\" --hidden";
    QTest::newRow("a trigger's Enabled is not the task's")
        << head + "<Triggers><LogonTrigger><Enabled>false</Enabled></LogonTrigger></Triggers>" + exec + "</Task>" << true
        << "\"C:\\Velka\\velka.exe\" --hidden";
    QTest::newRow("the first of two actions, without arguments")
        << head + "<Actions><Exec><Command>C:\\a.exe</Command></Exec><Exec><Command>C:\\b.exe</Command></Exec></Actions></Task>" << true
        << "\"C:\\a.exe\"";
    QTest::newRow("no program (Wine's scheduler keeps no action)") << head + "<Actions><Exec/></Actions></Task>" << false << "";
    QTest::newRow("not XML") << "<Task><Actions><Exec><Command>x" << false << "";
  }

  void startAtLoginReadsTheStoredTask()
  {
    QFETCH(QString, xml);
    QFETCH(bool, enabled);
    QFETCH(QString, command);
    const LoginStart::Entry entry = LoginTask::read(xml);
    QCOMPARE(entry.enabled, enabled);
    QCOMPARE(entry.command, command);
    QCOMPARE(entry.problem.isEmpty(), !command.isEmpty());
  }

  // An announcement goes to UI Automation for a real window, and to nothing without one; where
  // the system has no notification events (before Windows 10 1709, or Wine) it says it took none.
  void announcementsGoToUiAutomation()
  {
    QVERIFY(!ScreenReader::announce(0, QStringLiteral("Connected")));
    HWND window = CreateWindowExW(0, L"STATIC", L"Velka", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!window) QSKIP("this session makes no window (Wine without a display)");
    const bool took = ScreenReader::announce(reinterpret_cast<quintptr>(window), QStringLiteral("Connected"));
    DestroyWindow(window);
    HMODULE uia = GetModuleHandleW(L"UIAutomationCore.dll");
    const bool hasEvents = uia && GetProcAddress(uia, "UiaRaiseNotificationEvent");
    if (!hasEvents) QSKIP("this system's UI Automation has no notification events (Wine has none)");
    QVERIFY(took);
  }

  // Start at login is the user's Run value, read back here with reg.exe; Task Manager's
  // "Disable" (Explorer's StartupApproved value) reads as off, and the switch turns it on again.
  // A logon task of an earlier version reads as the entry until the switch replaces it.
  void startAtLoginIsTheRunEntry()
  {
    const QString run = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const QString approved = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
    const auto reg = [](const QStringList &arguments) {
      QProcess tool;
      tool.start(QStringLiteral("reg"), arguments);
      tool.waitForFinished(60000);
      return tool.exitCode() == 0 ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
    };
    const QString program = QStringLiteral("C:/Program Files/Velka/velka.exe");
    const QString command = QStringLiteral("\"C:\\Program Files\\Velka\\velka.exe\" --hidden");
    QCOMPARE(LoginStart::disable(), QString());
    LoginStart::Entry entry = LoginStart::read();
    QVERIFY(!entry.enabled);
    QVERIFY2(entry.problem.isEmpty(), qPrintable(entry.problem));

    QCOMPARE(LoginStart::enable(program, {QStringLiteral("--hidden")}), QString());
    QVERIFY2(reg({QStringLiteral("query"), run, QStringLiteral("/v"), QStringLiteral("Velka")}).contains(command),
             qPrintable(reg({QStringLiteral("query"), run})));
    entry = LoginStart::read();
    QVERIFY2(entry.enabled, qPrintable(entry.problem));
    QCOMPARE(entry.command, command);

    QVERIFY(!reg({QStringLiteral("add"), approved, QStringLiteral("/v"), QStringLiteral("Velka"), QStringLiteral("/t"),
                  QStringLiteral("REG_BINARY"), QStringLiteral("/d"), QStringLiteral("030000000000000000000000"), QStringLiteral("/f")})
                 .isNull());
    QVERIFY(!LoginStart::read().enabled);
    QCOMPARE(LoginStart::enable(program, {QStringLiteral("--hidden")}), QString());
    QVERIFY(LoginStart::read().enabled);

    QCOMPARE(LoginStart::disable(), QString());
    QVERIFY(reg({QStringLiteral("query"), run, QStringLiteral("/v"), QStringLiteral("Velka")}).isEmpty());
    entry = LoginStart::read();
    QVERIFY(!entry.enabled);
    QVERIFY2(entry.problem.isEmpty(), qPrintable(entry.problem));
    QCOMPARE(LoginStart::disable(), QString()); // nothing to remove is no failure

    // An earlier version's logon task, as schtasks.exe registers it.
    const QDir tasks(QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot")) + QStringLiteral("/System32/Tasks"));
    QTemporaryDir folder;
    const QString definition = folder.filePath(QStringLiteral("task.xml"));
    {
      QFile file(definition);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("<?xml version=\"1.0\"?>\n<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
                 "<Settings><Enabled>true</Enabled></Settings>"
                 "<Actions><Exec><Command>C:\\Program Files\\Velka\\velka.exe</Command></Exec></Actions></Task>\n");
    }
    // The task is named for this user, by the SID of the process's token.
    HANDLE token = nullptr;
    QVERIFY(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    QByteArray buffer(512, '\0');
    DWORD size = 0;
    QVERIFY(GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size()), &size));
    CloseHandle(token);
    wchar_t *sid = nullptr;
    QVERIFY(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &sid));
    const QString name = QStringLiteral("Velka VPN at logon (%1)").arg(QString::fromWCharArray(sid));
    LocalFree(sid);
    QProcess schtasks;
    schtasks.start(QStringLiteral("schtasks"), {QStringLiteral("/create"), QStringLiteral("/tn"), name, QStringLiteral("/xml"),
                                                QDir::toNativeSeparators(definition), QStringLiteral("/f")});
    QVERIFY(schtasks.waitForFinished(60000));
    QCOMPARE(schtasks.exitCode(), 0);
    QVERIFY(QFile::exists(tasks.filePath(name)));
    entry = LoginStart::read();
    // (Wine's scheduler keeps no action of a task: there it reads as a problem, not as on)
    QVERIFY2(entry.enabled || !entry.problem.isEmpty(), qPrintable(entry.command));
    QCOMPARE(LoginStart::enable(program, {QStringLiteral("--hidden")}), QString());
    QVERIFY(!QFile::exists(tasks.filePath(name)));
    QCOMPARE(LoginStart::read().command, command);
    QCOMPARE(LoginStart::disable(), QString());
  }
};

int main(int argc, char *argv[])
{
  if (argc == 3 && qstrcmp(argv[1], "--hold-guard") == 0) return holdGuard(QString::fromLocal8Bit(argv[2]));
  QCoreApplication app(argc, argv);
  TestWindowsPlatform test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_windows_platform.moc"
