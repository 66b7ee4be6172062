#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include "control/node_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "core_processes.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "window_test.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const char *text)
{
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace

// Line configurations in the shapes the service really sends, connected through the home page
// with the stand-in core, which refuses what the shipped core refuses.
class TestRealLines : public WindowTest
{
  Q_OBJECT

public:
  TestRealLines() : WindowTest(Scope::suite) {}

private Q_SLOTS:
  void cleanupTestCase()
  {
    if (_app && _app->appState().core().hasCurrentCore()) QCoro::waitFor(_app->appState().core().stopVPN());
    WindowTest::cleanupTestCase();
  }

  void lines_data()
  {
    QTest::addColumn<QByteArray>("config");
    // No "Auto", no route final, a legacy DNS server that detours through the plain direct
    // outbound, a group of special outbounds only, a rule on the geo databases.
    QTest::newRow("the common legacy shape") << QByteArray(
        "{'log': {'level': 'info'},"
        " 'dns': {'servers': [{'tag': 'local', 'address': '223.5.5.5', 'detour': 'direct'}]},"
        " 'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 7890, 'sniff': true}],"
        " 'outbounds': [{'type': 'selector', 'tag': 'select', 'outbounds': ['hk-1', 'direct']},"
        " {'type': 'selector', 'tag': 'special', 'outbounds': ['block', 'dns-out']},"
        " {'type': 'trojan', 'tag': 'hk-1', 'server': '203.0.113.1', 'server_port': 443, 'password': 'p'},"
        " {'type': 'direct', 'tag': 'direct'}, {'type': 'block', 'tag': 'block'}, {'type': 'dns', 'tag': 'dns-out'}],"
        " 'route': {'rules': [{'protocol': 'dns', 'outbound': 'dns-out'},"
        " {'geosite': ['cn'], 'outbound': 'direct'}, {'ip_is_private': true, 'outbound': 'direct'}]}}");
  }

  void lines()
  {
    QFETCH(QByteArray, config);
    _sim->setLineConfig(j(config.constData()));
    const auto reset = qScopeGuard([this] { _sim->setLineConfig(std::nullopt); });
    _app = startWindow(QStringLiteral("machine-lines"));
    waitForHome(*_app);
    NodeLogic *node = _app->appState().nodeLogic();
    QTRY_VERIFY(node->selectNode().has_value());
    _app->appState().core().log().clear();

    auto *rings = _app->findChild<QWidget *>(QStringLiteral("connectRings"));
    QVERIFY(rings);
    QTest::mouseClick(rings, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    // Connected means the process began; the core reads the configuration after that.
    QTRY_VERIFY2_WITH_TIMEOUT(!_app->appState().core().log().entries().filter(QStringLiteral("sing-box started")).isEmpty(),
                              qPrintable(_app->appState().core().log().entries().join(QLatin1Char('\n'))), 10000);
    QVERIFY2(_app->appState().core().log().entries().filter(QStringLiteral("FATAL")).isEmpty(),
             qPrintable(_app->appState().core().log().entries().join(QLatin1Char('\n'))));
    QCOMPARE(node->coreStatus(), CoreStatus::connected);
    QCOMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    QTest::mouseClick(rings, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE_WITH_TIMEOUT(_app->appState().core().currentState(), CoreStatus::disconnected, 10000);
    QTRY_VERIFY(cores(QCoreApplication::applicationPid()).isEmpty());
    _app.reset();
  }
};

QTEST_MAIN(TestRealLines)
#include "test_real_lines.moc"
