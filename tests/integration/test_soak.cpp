#include <QtTest>

#include <QDir>

#include <malloc.h>
#include <unistd.h>

#include "control/node_logic.h"
#include "control/service_hooks.h"
#include "control/user_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/profile.h"
#include "test_support.h"

// Connects and disconnects many times over (VELKA_SOAK_CYCLES, 1,000 by default) through the
// whole road: the line configuration from the simulator, prepared, the stand-in core started and
// stopped. Afterwards no core is left, the open file descriptors are as many as before, and the
// resident memory has grown by less than 5 MB.
namespace {

// What the open file descriptors are, by kind ("pipe", "socket", "anon_inode:[eventfd]", or
// the file's path), counted.
QMap<QString, int> openDescriptors()
{
  QMap<QString, int> kinds;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
    QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.isEmpty()) continue;                // the listing's own descriptor, closed meanwhile
    target = target.section(QLatin1Char('/'), -1); // "pipe:[1234]", "socket:[99]", "config.json"
    kinds[target.section(QLatin1Char(':'), 0, 0)] += 1;
  }
  return kinds;
}

// Resident memory in bytes, after the allocator has handed back what it can.
qint64 residentBytes()
{
  malloc_trim(0);
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

struct Context
{
  UserLogic *user = nullptr;
  NodeLogic *node = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true; // its quarantine holds freed memory on purpose
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace

class TestSoak : public QObject
{
  Q_OBJECT

  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  std::unique_ptr<SimulatorHome> _home;
  std::unique_ptr<Context> _context;

  // One connect and disconnect; false (with the test failed) when a step never came.
  bool cycle()
  {
    NodeLogic *node = _context->node;
    node->start();
    if (!QTest::qWaitFor(
            [&] { return node->coreStatus() == CoreStatus::connected && cores(QCoreApplication::applicationPid()).size() == 1; }, 15000)) {
      qWarning() << "never connected:" << coreStatusName(node->coreStatus()) << testCoreControl().log().entries().join(QLatin1Char('\n'));
      return false;
    }
    node->stop();
    if (!QTest::qWaitFor(
            [&] {
              return testCoreControl().currentState() == CoreStatus::disconnected && !testCoreControl().hasCurrentCore() &&
                     cores(QCoreApplication::applicationPid()).isEmpty();
            },
            15000)) {
      qWarning() << "never disconnected:" << coreStatusName(testCoreControl().currentState());
      return false;
    }
    testCoreControl().log().clear();
    _sim->clearRequests(); // the simulator keeps every request: its memory is not the client's
    return true;
  }

private Q_SLOTS:
  void initTestCase()
  {
    _sim = SimulatorHome::startTrusted(this, _tls.path());
    QVERIFY(_sim);
    _home = std::make_unique<SimulatorHome>(*_sim, SimulatorHome::quickTiming());
    _context = std::make_unique<Context>();
    UserLogic::Environment env;
    env.device = [] {
      return DeviceInfo::Description{QStringLiteral("DESK-1"), QStringLiteral("Windows 11 Pro"), QStringLiteral("23H2"),
                                     QStringLiteral("soak")};
    };
    env.localeName = [] { return QStringLiteral("en_US"); };
    _context->user = new UserLogic(_home->api(), Profile::holder().account(), env);
    _context->user->startLoading();
    _home->api().setHooks(serviceHooks(_context->user, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(_context->user->userInfo().level > 0, 10000);
    _context->node = new NodeLogic(_home->api(), Profile::holder().tunnel(), testCoreControl(), *_context->user);
    _context->node->startLoading();
    _context->node->setSecondMs(1);
    testCoreControl().setStartPause(std::chrono::milliseconds(10)); // the client waits a second
    QTRY_VERIFY_WITH_TIMEOUT(!_context->node->groupList().isEmpty(), 10000);
  }

  void cleanupTestCase()
  {
    if (testCoreControl().hasCurrentCore()) await(testCoreControl().stopVPN());
    delete _context->node;
    delete _context->user;
    _context.reset();
    _home.reset();
  }

  void manyConnectsLeaveNothingBehind()
  {
    const int cycles = qEnvironmentVariableIsSet("VELKA_SOAK_CYCLES") ? qEnvironmentVariableIntValue("VELKA_SOAK_CYCLES") : 1000;
    // A few cycles first: what is made once (the HTTP connection, caches, the rule sets) is
    // not growth.
    for (int i = 0; i < 5; ++i)
      QVERIFY(cycle());
    QTest::qWait(200); // descriptors of the last core's pipes close once its end is read
    const QMap<QString, int> descriptors = openDescriptors();
    const qint64 memory = residentBytes();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < cycles; ++i) {
      if (!cycle()) QFAIL(qPrintable(QStringLiteral("cycle %1 did not complete").arg(i + 1)));
    }
    QTRY_COMPARE(_home->api().pendingRequests(), 0);
    QTest::qWait(200);
    const qint64 memoryAfter = residentBytes();
    const auto describe = [](const QMap<QString, int> &kinds) {
      QStringList parts;
      for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
      return parts.join(QStringLiteral(", "));
    };
    qInfo("%d cycles in %.1f s; resident memory %.1f -> %.1f MB; descriptors before: %s", cycles, clock.elapsed() / 1000.0,
          memory / 1048576.0, memoryAfter / 1048576.0, qPrintable(describe(descriptors)));
    QCOMPARE(cores(QCoreApplication::applicationPid()), QList<qint64>());
    // The HTTP connections to the service (and the simulator's ends of them, in this process)
    // come and go with the client's keep-alive: the counts may take a moment to settle.
    // The thread pool's idle threads end after a while and take their event descriptors with
    // them, so a kind may count fewer afterwards; none may count more.
    const auto noMore = [&] {
      const QMap<QString, int> now = openDescriptors();
      for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (it.value() > descriptors.value(it.key())) return false;
      }
      return true;
    };
    QVERIFY2(QTest::qWaitFor(noMore, 5000), qPrintable(QStringLiteral("afterwards: ") + describe(openDescriptors())));
    if (kUnderAddressSanitizer) return;
    QVERIFY2(memoryAfter - memory < 5 * 1048576, qPrintable(QStringLiteral("grew by %1 KB").arg((memoryAfter - memory) / 1024)));
  }
};

QTEST_GUILESS_MAIN(TestSoak)
#include "test_soak.moc"
