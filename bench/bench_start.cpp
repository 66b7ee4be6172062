// The client's start and its memory, beside a bare frameless 600 x 500 Qt window started the
// same way in the same run (bench_bare_window): each is started as a new process on the display
// given (scripts/bench runs Xvfb), timed from the launch to its first painted frame and to its
// home page painted ("mark ..." lines of --start-marks), and its resident memory read 3 s after
// the home page, once the 200 locations the simulator lists have loaded. Median of ROUNDS (5)
// starts each, alternating; the client gets a fresh profile every time, on an English system.
//   bench_start [ROUNDS]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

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

// Starts program, times its marks, reads its memory, ends it.
std::optional<Start> measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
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
  start.residentMb = residentMb(process.processId());
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill();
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

  QList<double> bareFrame, bareHome, bareMemory, frame, home, memory;
  for (int round = 0; round < rounds; ++round) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An English system: the client speaks Chinese on any other (and so loads a CJK font).
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    const auto bare = measure(dir + QStringLiteral("/bench/bench_bare_window"), {}, env);
    QTemporaryDir profile;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
    const auto client = measure(dir + QStringLiteral("/velka"),
                                {QStringLiteral("--start-marks"), QStringLiteral("--api-base-url"), sim.baseUrl(), QStringLiteral("--ca-file"), sim.caPath()},
                                env);
    if (!bare || !client) return 1;
    bareFrame << bare->firstFrameMs;
    bareHome << bare->homeMs;
    bareMemory << bare->residentMb;
    frame << client->firstFrameMs;
    home << client->homeMs;
    memory << client->residentMb;
  }
  const auto line = [](const char *what, double value, double floor, const char *unit) {
    std::printf("%-40s %8.1f %s   floor (bare Qt window) %8.1f %s   ratio %.2fx\n", what, value, unit, floor, unit, value / floor);
  };
  std::printf("median of %d starts each, alternating\n", rounds);
  line("start to the first painted frame", median(frame), median(bareFrame), "ms");
  line("start to the home page painted", median(home), median(bareFrame), "ms");
  // The launch page stands for one second by design before the home page takes its place.
  QList<double> homeLessLaunch;
  for (double h : home) homeLessLaunch << h - 1000.0;
  line("  the same, less the launch page's 1 s", median(homeLessLaunch), median(bareFrame), "ms");
  line("resident memory, home, 200 locations", median(memory), median(bareMemory), "MB");
  std::fflush(stdout);
  return 0;
}
