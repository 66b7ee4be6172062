#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>

#include <memory>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "core/core_config.h"
#include "core/core_log_buffer.h"
#include "core/core_traffic.h"
#include "core/native_util.h"
#include "core_processes.h"
#include "log_capture.h"
#include "test_support.h"
#include "json/json_fwd.h"

namespace {

// A configuration as the client prepares it: its control interface on a free loopback port
// behind a secret, with the stand-in core's switches.
QByteArray coreConfig(const Json &switches = Json::object())
{
  Json config = Json::parse(R"({"inbounds": [{"type": "mixed", "tag": "mixed-in", "listen": "127.0.0.1", "listen_port": 2081}],
    "outbounds": [{"type": "direct", "tag": "direct"}], "route": {"rules": [], "final": "direct"},
    "experimental": {"clash_api": {"external_controller": "127.0.0.1:9090", "secret": ""}}})");
  config["stand_in"] = switches;
  return CoreConfig::handleConfig(QByteArray::fromStdString(config.dump()), {.isGlobal = true, .ruleSetFolder = {}});
}

} // namespace

// The core's figures as the client reads them from the stand-in core's control interface: the
// stream's seconds, the session's totals, bad lines and a wrong secret, and the end of a core.
class TestCoreTraffic : public QObject
{
  Q_OBJECT

  // The client's folders in a temporary home (Windows' roaming and local ones too): the core's
  // configuration and marker go there.
  std::unique_ptr<TempConfigHome> _home;
  QNetworkAccessManager _manager;

  // The core's own totals, asked by the test itself.
  QPair<qint64, qint64> coreTotals(const CoreConfig::Controller &controller)
  {
    QNetworkRequest request(QUrl(QStringLiteral("http://") + controller.address + QStringLiteral("/connections")));
    request.setRawHeader("Authorization", "Bearer " + controller.secret.toUtf8());
    QNetworkReply *reply = _manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(3000)) return {-1, -1};
    reply->deleteLater();
    const Json totals = Json::parse(reply->readAll().toStdString(), nullptr, false);
    if (!totals.is_object()) return {-1, -1};
    return {totals.value("uploadTotal", qint64(-1)), totals.value("downloadTotal", qint64(-1))};
  }

  CoreConfig::Controller startCore(const Json &switches = Json::object())
  {
    QCoro::waitFor(testCoreControl().startVPN(coreConfig(switches)));
    const std::optional<CoreConfig::Controller> controller = testCoreControl().controller();
    if (!controller) qWarning("the core has no control interface");
    return controller.value_or(CoreConfig::Controller());
  }

private Q_SLOTS:
  void initTestCase()
  {
    _home = std::make_unique<TempConfigHome>();
    for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"})
      qputenv(name, QFile::encodeName(_home->configHome() + QLatin1Char('/') + QLatin1String(name)));
    _manager.setProxy(QNetworkProxy::NoProxy);
    testCoreControl().setStartPause(std::chrono::milliseconds(0));
  }

  void cleanupTestCase() { _home.reset(); }

  void cleanup()
  {
    if (testCoreControl().hasCurrentCore()) QCoro::waitFor(testCoreControl().stopVPN());
    QTRY_VERIFY(cores(QCoreApplication::applicationPid()).isEmpty());
    testCoreControl().log().clear();
  }

  // Every second the stream's figures, added to the session's totals as the core counts them.
  void figuresFollowTheCore()
  {
    const CoreConfig::Controller controller = startCore();
    QVERIFY(controller.address.startsWith(QLatin1String("127.0.0.1:")));
    QVERIFY(!controller.secret.isEmpty());
    CoreTraffic traffic;
    QSignalSpy updated(&traffic, &CoreTraffic::updated);
    traffic.open(controller);
    QTRY_VERIFY_WITH_TIMEOUT(traffic.figures().known, 5000);
    for (int second = 0; second < 2; ++second) {
      const QPair<qint64, qint64> before = coreTotals(controller);
      const int seen = int(updated.size());
      QTRY_VERIFY_WITH_TIMEOUT(updated.size() > seen, 3000);
      const CoreTraffic::Figures figures = traffic.figures();
      const QPair<qint64, qint64> after = coreTotals(controller);
      QVERIFY(figures.up > 0 && figures.down > 0);
      // The totals are the core's: nothing missed at the start, nothing counted twice.
      QVERIFY2(before.first <= figures.upTotal && figures.upTotal <= after.first,
               qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before.first).arg(figures.upTotal).arg(after.first)));
      QVERIFY(before.second <= figures.downTotal && figures.downTotal <= after.second);
    }
    QTRY_VERIFY(!testCoreControl().log().entries().filter(QStringLiteral("/traffic reader connected")).isEmpty());

    // Closed: the core sees its reader go.
    traffic.close();
    QVERIFY(!traffic.isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!testCoreControl().log().entries().filter(QStringLiteral("/traffic reader left")).isEmpty(), 3000);
  }

  // Lines that are not the core's figures are logged and skipped; the next second still counts.
  void badLinesAreLoggedAndSkipped()
  {
    const CoreConfig::Controller controller = startCore(Json::object({{"traffic_garbage", true}}));
    LogCapture log("velka.traffic");
    CoreTraffic traffic;
    traffic.open(controller);
    QTRY_VERIFY_WITH_TIMEOUT(traffic.figures().known, 5000);
    QCOMPARE(log.count(QStringLiteral("a line of the core's traffic stream is not {\"up\":N,\"down\":N}, skipped:")), 2);
    QVERIFY(traffic.figures().up > 0);
  }

  void readingLines_data()
  {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::newRow("the core's") << QByteArray(R"({"up":1200,"down":84000})") << true;
    QTest::newRow("nothing moved") << QByteArray(R"({"up":0,"down":0})") << true;
    QTest::newRow("more keys") << QByteArray(R"({"up":1,"down":2,"upTotal":3})") << true;
    QTest::newRow("not JSON") << QByteArray("up 1 down 2") << false;
    QTest::newRow("a figure as text") << QByteArray(R"({"up":"1","down":2})") << false;
    QTest::newRow("negative") << QByteArray(R"({"up":-1,"down":2})") << false;
    QTest::newRow("a fraction") << QByteArray(R"({"up":1.5,"down":2})") << false;
    QTest::newRow("one missing") << QByteArray(R"({"down":2})") << false;
    QTest::newRow("a list") << QByteArray("[1,2]") << false;
  }

  void readingLines()
  {
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    qint64 up = -1;
    qint64 down = -1;
    QCOMPARE(CoreTraffic::readLine(line, up, down), read);
    if (!read) QCOMPARE(up, qint64(-1)); // nothing taken from a line that is refused
  }

  // A wrong secret is told in the log; an interface off this computer is never asked.
  void refusals()
  {
    const CoreConfig::Controller controller = startCore();
    LogCapture log("velka.traffic");
    CoreTraffic traffic;
    traffic.open({controller.address, QStringLiteral("not-the-secret")});
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("the core refused the secret of its control interface")) >= 1, 5000);
    QVERIFY(!traffic.figures().known);
    traffic.close();

    traffic.open({QStringLiteral("192.0.2.7:9090"), controller.secret});
    QVERIFY(!traffic.isOpen());
    QCOMPARE(log.count(QStringLiteral("the core's control interface is not on this computer")), 1);
  }

  // The stream ends with its core; opened on the next core's interface it reads that one.
  void theNextCore()
  {
    const CoreConfig::Controller first = startCore();
    CoreTraffic traffic;
    traffic.open(first);
    QTRY_VERIFY_WITH_TIMEOUT(traffic.figures().known, 5000);
    QCoro::waitFor(testCoreControl().stopVPN());
    QVERIFY(!testCoreControl().controller());
    const CoreConfig::Controller second = startCore();
    QVERIFY(second.secret != first.secret); // a secret of each run's own
    traffic.open(second);
    QTRY_VERIFY_WITH_TIMEOUT(traffic.figures().known, 5000);
    QTRY_COMPARE(testCoreControl().log().entries().filter(QStringLiteral("/traffic reader connected")).size(), 2);
  }
};

QTEST_GUILESS_MAIN(TestCoreTraffic)
#include "test_core_traffic.moc"
