#include <QtTest>

#include <qcoro/qcorofuture.h>

#include "control/base_url_check.h"
#include "service_simulator.h"
#include "state/profile.h"
#include "test_support.h"

using Fault = ServiceSimulator::Fault;
using namespace std::chrono_literals;

namespace {

BaseUrlCheck::Timing fastTiming(std::function<qint64()> now = {})
{
  BaseUrlCheck::Timing t;
  t.scale = 0.001; // 500 ms pause -> 0.5 ms, 15 s back-off -> 15 ms
  t.probeTimeouts = {500ms, 500ms, 500ms};
  t.nowMs = std::move(now);
  t.builtInBaseUrls = {}; // the build's own addresses are not on this machine's network
  return t;
}

Fault fault(Fault::Kind kind, int status = 0, int delayMs = 0)
{
  Fault f;
  f.kind = kind;
  f.status = status;
  f.delayMs = delayMs;
  return f;
}

} // namespace

class TestBaseUrlCheck : public QObject
{
  Q_OBJECT

  std::unique_ptr<TempConfigHome> _home;
  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  ServiceSimulator *_slow = nullptr;

  // A base URL on the simulator that answers nothing useful ("/dN/app/config" is no endpoint),
  // so every probe of it fails quickly and shows up, in order, among the requests.
  QString dead(int n) const { return _sim->baseUrl() + QStringLiteral("/d%1").arg(n); }

  QStringList probedPaths() const
  {
    QStringList paths;
    for (const auto &r : _sim->requests()) {
      if (r.path.endsWith(QLatin1String("/app/config"))) paths << r.path.chopped(int(qstrlen("/app/config")));
    }
    return paths;
  }

private Q_SLOTS:
  void initTestCase()
  {
    _sim = new ServiceSimulator(this);
    _slow = new ServiceSimulator(this);
    QDir().mkpath(_tls.filePath(QStringLiteral("a")));
    QDir().mkpath(_tls.filePath(QStringLiteral("b")));
    QVERIFY(_sim->start(0, _tls.filePath(QStringLiteral("a"))));
    QVERIFY(_slow->start(0, _tls.filePath(QStringLiteral("b"))));
    HttpTransport::setExtraCaCertificates(QSslCertificate::fromPath(_sim->caPath()) + QSslCertificate::fromPath(_slow->caPath()));
  }

  void init()
  {
    _home = std::make_unique<TempConfigHome>();
    await(Profile::init());
    for (auto *s : {_sim, _slow}) {
      s->clearFaults();
      s->clearRequests();
      s->setDomains({s->baseUrl()});
    }
  }

  void cleanup() { _home.reset(); }

  void workingBaseUrlIsCommitted()
  {
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    _sim->setDomains({_sim->baseUrl(), QStringLiteral("https://other.example")});
    int initialized = 0;
    BaseUrlCheck logic(
        Profile::holder().service(),
        [&initialized]() -> QCoro::Task<> {
          ++initialized;
          co_return;
        },
        fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    QCOMPARE(initialized, 1); // the controllers load once an address answers
    QCOMPARE(probedPaths(), QStringList({QString()}));
    QCOMPARE(Profile::data().service.baseApiUrlList, QStringList({_sim->baseUrl(), QStringLiteral("https://other.example")}));
    QCOMPARE(Profile::data().service.h5Domain, Profile::data().service.configData.openAdAddress);
    QVERIFY(!logic.allDomainsFailed());

    // Within five minutes of that commit an ordinary check does nothing; a forced one probes.
    await(logic.checkDomain());
    QCOMPARE(probedPaths().size(), 1);
    await(logic.checkDomain(true));
    QCOMPARE(probedPaths().size(), 2);
  }

  void successCacheLastsFiveMinutes()
  {
    qint64 now = 1'000'000;
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming([&now] { return now; }));
    logic.startLoading();
    await(logic.checkDomain());
    now += 299'000;
    await(logic.checkDomain());
    QCOMPARE(probedPaths().size(), 1);
    now += 2'000;
    await(logic.checkDomain());
    QCOMPARE(probedPaths().size(), 2);
  }

  // Nothing answers: the address in use alone, the rest in batches of three, then after a
  // pause the address in use first again, and the back-off starts at 15 s.
  void probeOrderAndBatches()
  {
    QStringList list;
    for (int i = 1; i <= 8; ++i)
      list << dead(i);
    Profile::data().service.baseApiUrlList = list;
    Profile::data().service.baseApiUrl = dead(7);
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    QSignalSpy retries(&logic, &BaseUrlCheck::retryScheduled);
    QVERIFY(retries.wait(5000));
    QVERIFY(logic.allDomainsFailed());
    QCOMPARE(retries.first().first().toInt(), 15);

    const QStringList paths = probedPaths().mid(0, 16);
    auto group = [&](int from, int n) {
      QStringList g = paths.mid(from, n);
      g.sort();
      return g.join(QLatin1Char(','));
    };
    QCOMPARE(paths.first(), QStringLiteral("/d7"));
    QCOMPARE(group(1, 3), QStringLiteral("/d1,/d2,/d3"));
    QCOMPARE(group(4, 3), QStringLiteral("/d4,/d5,/d6"));
    QCOMPARE(group(7, 1), QStringLiteral("/d8"));
    QCOMPARE(group(8, 3), QStringLiteral("/d1,/d2,/d7"));
    QCOMPARE(group(11, 3), QStringLiteral("/d3,/d4,/d5"));
    QCOMPARE(group(14, 2), QStringLiteral("/d6,/d8"));
    QCOMPARE(Profile::data().service.baseApiUrl, dead(7)); // nothing changed
  }

  void firstSuccessInABatchWins()
  {
    _slow->setFault(QStringLiteral("/app/config"), fault(Fault::Delay, 0, 300));
    Profile::data().service.baseApiUrl = dead(0);
    Profile::data().service.baseApiUrlList = {_slow->baseUrl(), dead(1), _sim->baseUrl()};
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    QCOMPARE(Profile::data().service.baseApiUrl, _sim->baseUrl());
    QTest::qWait(400); // the slower first entry answers later and is ignored
    QCOMPARE(Profile::data().service.baseApiUrl, _sim->baseUrl());
  }

  // A stored list whose every entry fails (one domain that answered once stored only itself)
  // still leaves the built-in addresses, after it.
  void builtInAddressesOutliveTheStoredList()
  {
    Profile::data().service.baseApiUrl = dead(0);
    Profile::data().service.baseApiUrlList = {dead(1), dead(2)};
    BaseUrlCheck::Timing timing = fastTiming();
    timing.builtInBaseUrls = {dead(1), _sim->baseUrl()};
    BaseUrlCheck logic(Profile::holder().service(), {}, timing);
    logic.startLoading();
    await(logic.checkDomain());
    QCOMPARE(Profile::data().service.baseApiUrl, _sim->baseUrl());
    const QStringList paths = probedPaths();
    QCOMPARE(paths.first(), QStringLiteral("/d0"));
    QCOMPARE(paths.count(QStringLiteral("/d1")), 1); // a built-in address already stored is probed once
  }

  // The service's list may name plain http addresses (a lapsed domain's new owner, an old
  // entry): they are left out, and a list of nothing else is a failed probe. Plain http to a
  // loopback address stays.
  void plainHttpAddressesAreNoCandidates()
  {
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    _sim->setDomains({QStringLiteral("http://plain.example"), _sim->baseUrl(), QStringLiteral("http://127.0.0.1:9")});
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    QCOMPARE(Profile::data().service.baseApiUrlList, QStringList({_sim->baseUrl(), QStringLiteral("http://127.0.0.1:9")}));

    _sim->setDomains({QStringLiteral("http://plain.example")});
    await(logic.checkDomain(true));
    QVERIFY(logic.allDomainsFailed());
    QCOMPARE(Profile::data().service.baseApiUrlList, QStringList({_sim->baseUrl(), QStringLiteral("http://127.0.0.1:9")}));
  }

  // A candidate that trickles its reply (a byte every 200 ms, every idle limit passed) ends at
  // the probe's deadline: its batch still decides, and the next batch's address is committed.
  void aTricklingCandidateDoesNotHoldItsBatch()
  {
    _slow->setFault(QStringLiteral("/app/config"), fault(Fault::Trickle, 0, 200));
    Profile::data().service.baseApiUrl = dead(0);
    Profile::data().service.baseApiUrlList = {_slow->baseUrl(), dead(1), dead(2), _sim->baseUrl()};
    BaseUrlCheck::Timing timing = fastTiming();
    timing.probeTimeouts.total = 1500ms;
    BaseUrlCheck logic(Profile::holder().service(), {}, timing);
    logic.startLoading();
    // The trickled reply would take about a minute to arrive whole.
    QTRY_COMPARE_WITH_TIMEOUT(Profile::data().service.baseApiUrl, _sim->baseUrl(), 15000);
    QCOMPARE(_slow->requestCount(QStringLiteral("/app/config")), 1);
  }

  void emptyDomainListIsAFailedProbe()
  {
    _sim->setDomains({});
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    Profile::data().service.baseApiUrlList = {_sim->baseUrl()};
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    QVERIFY(logic.allDomainsFailed());
  }

  void concurrentForcedChecksRunOnce()
  {
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    _sim->clearRequests();
    _sim->setFault(QStringLiteral("/app/config"), fault(Fault::Delay, 0, 100));
    QFuture<void> a = logic.checkDomain(true);
    QFuture<void> b = logic.checkDomain(true);
    await([](QFuture<void> a, QFuture<void> b) -> QCoro::Task<> {
      co_await a;
      co_await b;
    }(a, b));
    QCOMPARE(probedPaths().size(), 1);
  }

  void backOffDoublesToFourMinutesAndCommitResetsIt()
  {
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    Profile::data().service.baseApiUrlList = {_sim->baseUrl()};
    _sim->setFault(QStringLiteral("/app/config"), fault(Fault::Status, 503));
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    QSignalSpy retries(&logic, &BaseUrlCheck::retryScheduled);
    QTRY_VERIFY_WITH_TIMEOUT(retries.size() >= 7, 10000);
    QList<int> delays;
    for (const auto &args : retries)
      delays << args.first().toInt();
    QCOMPARE(delays.mid(0, 7), QList<int>({15, 30, 60, 120, 240, 240, 240}));

    _sim->clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(!logic.allDomainsFailed(), 5000);
    QCOMPARE(logic.failedCheckCount(), 0);
    QVERIFY(!logic.retryDelaySeconds());
  }

  void backupAddressIsTriedSecondAndThenCleared()
  {
    Profile::data().service.baseApiUrl = dead(1);
    Profile::data().service.baseApiUrlList = {dead(1)};
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    await(logic.checkDomain());
    logic.setBackUpDomain(QStringLiteral("  ") + _sim->baseUrl() + QStringLiteral(" "));
    QCOMPARE(logic.backUpDomain(), _sim->baseUrl());
    QVERIFY(logic.isManualBackupDomain());
    QCOMPARE(Profile::data().service.backupDomain, _sim->baseUrl());

    _sim->clearRequests();
    await(logic.checkDomain(true));
    QCOMPARE(probedPaths(), QStringList({QStringLiteral("/d1"), QString()}));
    // The backup is now the address in use, so it is no longer kept as a backup.
    QCOMPARE(Profile::data().service.baseApiUrl, _sim->baseUrl());
    QCOMPARE(Profile::data().service.backupDomain, QString());
    QVERIFY(!Profile::data().service.isManualBackupDomain);
    QCOMPARE(logic.backUpDomain(), QString());
  }

  void backupAddressNormalisation_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed") << "  https://b.example  "
                             << "https://b.example";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("equal to the address in use") << "https://in-use.example"
                                                 << "";
    QTest::newRow("plain http to loopback") << "http://127.0.0.1:8080"
                                            << "http://127.0.0.1:8080";
    // Refused: the stored address stays as it was (none).
    QTest::newRow("bare host refused") << "b.example"
                                       << "";
    QTest::newRow("plain http refused") << "http://b.example"
                                        << "";
    QTest::newRow("plain http to a host name refused") << "http://localhost:8080"
                                                       << "";
  }

  void backupAddressNormalisation()
  {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Profile::data().service.baseApiUrl = QStringLiteral("https://in-use.example");
    Profile::data().service.baseApiUrlList = {QStringLiteral("https://in-use.example")};
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    QSignalSpy changed(&logic, &BaseUrlCheck::changed);
    const bool refused = stored.isEmpty() && !typed.trimmed().isEmpty() && typed != QLatin1String("https://in-use.example");
    QCOMPARE(logic.setBackUpDomain(typed), !refused);
    if (refused) QCOMPARE(changed.size(), 0);
    QCOMPARE(Profile::data().service.backupDomain, stored);
    QCOMPARE(Profile::data().service.isManualBackupDomain, !stored.isEmpty());
    QCOMPARE(logic.backUpDomain(), stored);
    const int notified = int(changed.size());
    logic.setBackUpDomain(typed); // the same again changes nothing
    QCOMPARE(int(changed.size()), notified);
    await(logic.checkDomain());
  }

  void storedBackupIsBroughtInStepAtStart()
  {
    Profile::data().service.baseApiUrl = QStringLiteral("https://in-use.example");
    Profile::data().service.backupDomain = QStringLiteral(" https://b.example ");
    Profile::data().service.isManualBackupDomain = false;
    BaseUrlCheck logic(Profile::holder().service(), {}, fastTiming());
    logic.startLoading();
    QCOMPARE(Profile::data().service.backupDomain, QStringLiteral("https://b.example"));
    QVERIFY(Profile::data().service.isManualBackupDomain);
    QCOMPARE(logic.backUpDomain(), QStringLiteral("https://b.example"));
    await(logic.checkDomain());
  }
};

QTEST_GUILESS_MAIN(TestBaseUrlCheck)
#include "test_base_url_check.moc"
