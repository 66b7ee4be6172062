// The client's start and its memory, beside two floors started the same way in the same run: a
// bare frameless 600 x 500 Qt window (bench_bare_window), and the same window showing one line
// that makes one HTTPS request to the simulator as it starts (bench_https_floor), which is what
// any HTTPS desktop client pays. Each is started as a new process on the display given
// (scripts/bench runs Xvfb), timed from the launch to its first painted frame and to its home
// page painted ("mark ..." lines of --start-marks; the HTTPS floor's home is its line with the
// reply). The floors' resident memory is read 3 s after their home mark; the client's 3 s after its home page, once the 200 locations
// the simulator lists have loaded, it has been connected through its window (xdotool presses
// the connect button) and the stand-in core has written 2,000 lines to its log, 3 s after the
// core started. Median of
// ROUNDS (5) starts each, alternating; the client gets a fresh profile every time, on an English
// system.
//   bench_start [ROUNDS]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "service_simulator.h"
#include "sim_catalog.h"

namespace {

struct Start
{
  double firstFrameMs = 0;
  double homeMs = 0;
  double residentMb = 0;
};

double residentMb(qint64 pid)
{
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

void wait(int ms)
{
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The client's core, once it runs: a child process named velka_core.
bool coreRuns(qint64 clientPid)
{
  QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(clientPid));
  if (!children.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray &child : children.readAll().split(' ')) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
    if (!child.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "velka_core") return true;
  }
  return false;
}

// Presses the connect area as a user does (the pointer, through xdotool), between the rings and
// the state picture (a press on the picture itself counts towards the log viewer's gesture),
// where the window's design puts them. Returns once the
// core runs and the client has had 3 s to settle, as the floors have after their home (the core
// writes its lines in the first), false if it never ran.
bool connectThroughTheWindow(qint64 pid)
{
  QProcess search;
  search.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
  search.waitForFinished();
  const QByteArray window = search.readAllStandardOutput().split('\n').value(0).trimmed();
  if (window.isEmpty()) return false;
  QProcess geometry;
  geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)});
  geometry.waitForFinished();
  int width = 0, height = 0;
  for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
    if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
    if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
  }
  if (width <= 0 || height <= 0) return false;
  // The connect area above the state picture at the window's design size of 600 x 500.
  const int x = width * 382 / 600, y = height * 140 / 500;
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                                                QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
  for (int i = 0; i < 100 && !coreRuns(pid); ++i)
    wait(100);
  if (!coreRuns(pid)) return false;
  wait(3000);
  return true;
}

// Starts program, times its marks, reads its memory, ends it. With `connect`, the memory is
// read once it has connected.
std::optional<Start> measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, bool connect = false)
{
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  Start start;
  QElapsedTimer clock;
  QByteArray output;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
    output += process.readAllStandardOutput();
    if (start.firstFrameMs == 0 && output.contains("mark first-frame")) start.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    if (start.homeMs == 0 && output.contains("mark home")) {
      start.homeMs = double(clock.nsecsElapsed()) / 1e6;
      loop.quit();
    }
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  clock.start();
  process.start(program, arguments);
  loop.exec();
  if (start.homeMs == 0) {
    std::fprintf(stderr, "bench_start: %s never painted its home page:\n%s%s\n", qPrintable(program), output.constData(),
                 process.readAllStandardError().constData());
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  wait(3000); // the locations and the rest of the start arrive
  if (connect && !connectThroughTheWindow(process.processId())) {
    std::fprintf(stderr, "bench_start: %s never started its core after the press:\n%s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  start.residentMb = residentMb(process.processId());
  // VELKA_START_SMAPS=<folder>: keep each process's mappings at that moment, for finding
  // where the memory goes.
  if (qEnvironmentVariableIsSet("VELKA_START_SMAPS")) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(process.processId()));
    QFile copy(QStringLiteral("%1/%2-%3.smaps")
                   .arg(qEnvironmentVariable("VELKA_START_SMAPS"), QFileInfo(program).fileName())
                   .arg(process.processId()));
    if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) copy.write(smaps.readAll());
  }
  // SIGINT, as Ctrl+C in a terminal: the client stops its core before it ends.
  ::kill(pid_t(process.processId()), SIGINT);
  if (!process.waitForFinished(10000)) process.kill();
  process.waitForFinished();
  return start;
}

double median(QList<double> values)
{
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// 200 locations in 10 groups, made from the catalogue's first nodes.
QList<SimGroup> twoHundredNodes()
{
  const QList<SimGroup> &catalog = SimCatalog::groups();
  QList<SimGroup> groups;
  qint64 id = 10000;
  for (int g = 0; g < 10; ++g) {
    SimGroup group = catalog.at(g % catalog.size());
    group.name = group.name.value_or(QString()) + QStringLiteral(" %1").arg(g + 1);
    QList<SimNode> nodes;
    const QList<SimNode> &pattern = *catalog.at(g % catalog.size()).nodes;
    for (int n = 0; n < 20; ++n) {
      SimNode node = pattern.at(n % pattern.size());
      node.id = ++id;
      node.name = node.name.value_or(QString()) + QStringLiteral(" %1").arg(n + 1);
      nodes << node;
    }
    group.nodes = nodes;
    groups << group;
  }
  return groups;
}

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const QString dir = QCoreApplication::applicationDirPath();
  QTemporaryDir tls;
  ServiceSimulator sim;
  if (!sim.start(0, tls.path())) return 1;
  sim.setGroups(twoHundredNodes());
  // The core writes 2,000 lines once it has started: a full log.
  std::string lines;
  for (int i = 0; i < 2000; ++i)
    lines += "INFO[" + std::to_string(i) + "] outbound/vless[node-17]: outbound connection to 203.0.113.17:443\n";
  sim.setCoreSwitches(Json{{"stdout", lines}});

  // VELKA_START_CLIENT times another build of the client against the same floor.
  const QString clientProgram =
      qEnvironmentVariableIsSet("VELKA_START_CLIENT") ? qEnvironmentVariable("VELKA_START_CLIENT") : dir + QStringLiteral("/velka");
  struct Figures
  {
    QList<double> frame, home, memory;
    void add(const Start &start)
    {
      frame << start.firstFrameMs;
      home << start.homeMs;
      memory << start.residentMb;
    }
  } bare, https, client;
  for (int round = 0; round < rounds; ++round) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An English system: the client speaks Chinese on any other (and so loads a CJK font).
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    const auto bareStart = measure(dir + QStringLiteral("/bench/bench_bare_window"), {}, env);
    const auto httpsStart =
        measure(dir + QStringLiteral("/bench/bench_https_floor"), {sim.baseUrl() + QStringLiteral("/"), sim.caPath()}, env);
    QTemporaryDir profile;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
    const auto clientStart = measure(
        clientProgram,
        {QStringLiteral("--start-marks"), QStringLiteral("--api-base-url"), sim.baseUrl(), QStringLiteral("--ca-file"), sim.caPath()}, env,
        true);
    if (!bareStart || !httpsStart || !clientStart) return 1;
    bare.add(*bareStart);
    https.add(*httpsStart);
    client.add(*clientStart);
  }
  // Each figure beside both floors: the bare window, and the window that makes one HTTPS
  // request (which any HTTPS client pays); the ratio and the aim are against the second.
  const auto line = [](const char *what, double value, double bareFloor, double httpsFloor, double aim, const char *unit) {
    const double ratio = value / httpsFloor;
    std::printf("%-54s %8.1f %s   bare window %7.1f %s   HTTPS floor %7.1f %s   ratio %.2fx (aim <= %.2fx%s)\n", what, value, unit,
                bareFloor, unit, httpsFloor, unit, ratio, aim, ratio <= aim ? "" : ", missed");
  };
  std::printf("median of %d starts each, alternating\n", rounds);
  line("start to the first painted frame", median(client.frame), median(bare.frame), median(https.frame), 1.3, "ms");
  // The launch page stands for one second by design before the home page takes its place; the
  // HTTPS floor's own "home" is its line painted with the reply.
  QList<double> homeLessLaunch;
  for (double h : client.home)
    homeLessLaunch << h - 1000.0;
  line("start to the home page painted, less the launch's 1 s", median(homeLessLaunch), median(bare.home), median(https.home), 1.5, "ms");
  line("resident memory, connected, 200 locations, 2,000 logs", median(client.memory), median(bare.memory), median(https.memory), 1.15,
       "MB");
  std::fflush(stdout);
  return 0;
}
