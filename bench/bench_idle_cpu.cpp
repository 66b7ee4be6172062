// The client's CPU use while nobody does anything, beside a bare Qt window measured in the
// same run: the home page visible and idle, the same connected, the window hidden while
// connected, and the log
// viewer open with a full buffer of 2,000 entries; and the connect road from the press to the
// core started, beside the waits it must make. Each state is measured over the same span
// (30 s unless given: bench_idle_cpu [seconds]), as process CPU time over wall time, in % of
// one core. The service is the local simulator in this process (idle, it costs nothing) and the
// tunnel core the stand-in core beside the build's assets (a process of its own, not counted).

#include <QApplication>
#include <QDir>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <qcoro/qcorotask.h>

#include "common/detached_task.h"
#include "common/precise_sleep.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "data/http_transport.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "state/profile.h"
#include "ui/frame/navigator.h"

Q_LOGGING_CATEGORY(lcBench, "velka.bench", QtInfoMsg)

namespace {

int g_seconds = 30;
int g_status = 0;

double cpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// % of one core used by this process while the event loop runs for g_seconds.
QCoro::Task<double> measure()
{
  co_await preciseSleep(std::chrono::seconds(2)); // what the state change started settles first
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  co_await preciseSleep(std::chrono::seconds(g_seconds));
  co_return 100.0 * (cpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0);
}

QCoro::Task<bool> waitFor(std::function<bool()> condition, int seconds)
{
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) co_return true;
    co_await preciseSleep(std::chrono::milliseconds(100));
  }
  co_return condition();
}

void print(const char *state, double percent, double floor)
{
  std::printf("%-44s %6.2f %% of one core   floor (bare Qt window) %6.2f %%   on %s\n", state, percent, floor,
              qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
}

QCoro::Task<> run(ServiceSimulator &sim)
{
  co_await Profile::init();
  Profile::data().service.baseApiUrl = sim.baseUrl();
  Profile::data().service.baseApiUrlList = {sim.baseUrl()};

  double floor = 0;
  {
    QWidget bare;
    bare.resize(600, 500);
    bare.show();
    floor = co_await measure();
  }

  AppContext::Options options;
  options.tray = Tray::Mode::never;
  MainWindow app(options);
  app.showAndFocus();
  UserLogic *user = app.appState().userLogic();
  NodeLogic *node = app.appState().nodeLogic();
  if (!co_await waitFor([&] { return app.navigator().currentRoute() == QLatin1String("/home") && user->userInfo().id.has_value(); }, 20)) {
    std::fprintf(stderr, "bench_idle_cpu: the home page never came\n");
    g_status = 1;
    co_return;
  }
  print("home page visible, idle", co_await measure(), floor);

  // The automatic node is open to the device account.
  co_await waitFor([&] { return !node->groupList().isEmpty(); }, 10);
  for (const GroupData &group : node->groupList()) {
    for (const NodeData &n : group.nodeList.value_or(QList<NodeData>())) {
      if (n.id == -1) node->setSelectNode(n);
    }
  }
  node->setSecondMs(1000);
  node->start();
  if (co_await waitFor([&] { return node->coreStatus() == CoreStatus::connected; }, 30)) {
    print("home page visible, connected", co_await measure(), floor);
    app.hide();
    print("window hidden while connected", co_await measure(), floor);
    app.showAndFocus();
    node->stop();
    co_await waitFor([&app] { return app.appState().core().currentState() == CoreStatus::disconnected; }, 10);
  } else {
    std::fprintf(stderr, "bench_idle_cpu: no connection (is the stand-in core built beside the assets?)\n");
    g_status = 1;
  }

  // The connect road: from the press to connected (the core's started line: it has read the
  // configuration and the rule sets the build made, and runs), 5 times, in smart mode, against
  // the waits the road must make: a second before the line's request, a second before the core
  // starts.
  QList<double> roads;
  for (int i = 0; i < 5 && g_status == 0; ++i) {
    QElapsedTimer clock;
    double took = -1;
    const QMetaObject::Connection watch = QObject::connect(node, &NodeLogic::changed, node, [&] {
      if (took < 0 && node->coreStatus() == CoreStatus::connected) took = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.start();
    node->start();
    co_await waitFor([&] { return took >= 0; }, 30);
    QObject::disconnect(watch);
    node->stop();
    co_await waitFor([&app] { return app.appState().core().currentState() == CoreStatus::disconnected; }, 10);
    if (took < 0) {
      std::fprintf(stderr, "bench_idle_cpu: a connect never came\n");
      g_status = 1;
    }
    roads << took;
  }
  if (g_status == 0) {
    std::sort(roads.begin(), roads.end());
    std::printf("%-44s %8.1f ms   floor (the road's waits) %8.1f ms   ratio %.2fx (median of 5)\n", "connect road, press to connected",
                roads.at(2), 2000.0, roads.at(2) / 2000.0);
    std::fflush(stdout);
  }

  for (int i = 0; i < 2000; ++i)
    app.appState().core().log().add(
        QStringLiteral("[STDOUT] INFO[%1] outbound/vless[node-17]: outbound connection to 203.0.113.17:443").arg(i));
  app.navigator().push(QStringLiteral("/logViewer"));
  print("log viewer open, 2,000 entries", co_await measure(), floor);
}

} // namespace

int main(int argc, char *argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
  QLoggingCategory::setFilterRules(QStringLiteral("velka.*.info=false\nvelka.*.warning=false\nvelka.sim.*=false"));
  QApplication app(argc, argv);
  if (argc > 1) g_seconds = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());

  ServiceSimulator sim;
  if (!sim.start(0, home.filePath(QStringLiteral("tls")))) {
    std::fprintf(stderr, "bench_idle_cpu: the service simulator did not start\n");
    return 1;
  }
  HttpTransport::setExtraCaCertificates(QSslCertificate::fromPath(sim.caPath()));
  QTimer::singleShot(0, &app, [&sim] {
    runDetached(lcBench, "the idle measurement", [](ServiceSimulator &s) -> QCoro::Task<> {
      co_await run(s);
      QCoreApplication::exit(g_status);
    }(sim));
  });
  return app.exec();
}
