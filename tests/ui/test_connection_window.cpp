#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include "announcements.h"
#include "common/paths.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core_processes.h"
#include "l10n/texts.h"
#include "log_capture.h"
#include "page/connect_rings.h"
#include "page/home_page.h"
#include "page/location_page.h"
#include "page/node_tile.h"
#include "page/start_failure_line.h"
#include "page/traffic_line.h"
#include "platform/tray_icon_file.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "text/backend_i18n.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

namespace QTest {
template<> inline char *toString(const CoreStatus &status)
{
  return qstrdup(qPrintable(coreStatusName(status)));
}
} // namespace QTest

namespace {

QStringList menuTexts(const Tray *tray)
{
  QStringList texts;
  for (QAction *action : tray->menu()->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

// Whether the tray shows the icon of that state: the same pixels as the file the build installs
// (both premultiplied, as an icon keeps them).
bool showsIcon(const Tray *tray, bool connected)
{
  const QImage expected = QImage(Paths::assets() + QLatin1Char('/') + TrayIconFile::relativePath(connected))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage shown = tray->icon()->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return !expected.isNull() && shown == expected;
}

} // namespace

// The whole window with the stand-in core behind it: what the client does around a connection
// beyond the connect press (connect at start, the tray, the traffic line of the home page).
class TestConnectionWindow : public WindowTest
{
  Q_OBJECT

  MainWindow &open(Tray::Mode tray = Tray::Mode::never)
  {
    _app = startWindow(QStringLiteral("machine-connection"), QStringLiteral("en"), tray);
    return *_app;
  }

private Q_SLOTS:
  void init()
  {
    WindowTest::init();
    _sim->clearRequests();
  }

  void cleanup()
  {
    if (_app && _app->appState().core().hasCurrentCore()) QCoro::waitFor(_app->appState().core().stopVPN());
    _sim->setCoreSwitches(std::nullopt);
    WindowTest::cleanup();
  }

  void connectAtStart_data()
  {
    QTest::addColumn<bool>("chosen"); // the choice stored in the profile
    QTest::addColumn<bool>("connects");
    QTest::newRow("on: connected once the user has loaded") << true << true;
    QTest::newRow("off: the client waits for the user") << false << false;
  }

  // The choice in the profile is what the root follows at start.
  void connectAtStart()
  {
    QFETCH(bool, chosen);
    QFETCH(bool, connects);
    Profile::data().launch.connectAtStart = chosen;
    MainWindow &app = waitForHome(open());
    NodeLogic *node = app.appState().nodeLogic();
    QCOMPARE(app.appState().launchLogic()->connectAtStart(), chosen);
    if (connects) {
      QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
      QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    } else {
      QTRY_COMPARE(app.appState().api().pendingRequests(), 0);
      QCOMPARE(node->coreStatus(), CoreStatus::disconnected);
      QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 0);
    }
  }

  // The tray follows the connection (icon, tooltip, its first item) and acts on it.
  void trayFollowsTheConnection()
  {
    MainWindow &app = waitForHome(open(Tray::Mode::always));
    Tray *tray = app.appState().tray();
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(node->selectNode().has_value());
    const QString place = BackendI18n::of(node->selectNode()->name.value_or(QString()));
    QVERIFY(!place.isEmpty());
    LogCapture told("velka.ui");

    QCOMPARE(menuTexts(tray), QStringList({"Connect", "-", "Show Velka", "-", "Quit"}));
    QVERIFY(tray->connectAction()->isEnabled());
    QVERIFY(showsIcon(tray, false));
    QCOMPARE(tray->icon()->toolTip(), QStringLiteral("Velka VPN\nNot connected · ") + place);

    tray->connectAction()->trigger();
    // The attempt's first seconds cannot be cancelled, from the tray as from the home page.
    QCOMPARE(node->coreStatus(), CoreStatus::connecting);
    QCOMPARE(tray->connectAction()->text(), QStringLiteral("Connecting…"));
    QVERIFY(!tray->connectAction()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QCOMPARE(tray->connectAction()->text(), QStringLiteral("Disconnect"));
    QVERIFY(tray->connectAction()->isEnabled());
    QVERIFY(showsIcon(tray, true));
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("Velka VPN\nConnected · ") + place), qPrintable(tray->icon()->toolTip()));

    app.appState().localeLogic()->setCode(QStringLiteral("cn"));
    QCOMPARE(menuTexts(tray), QStringList({"关闭维卡", "-", "显示维卡", "-", "退出"}));
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("维卡VPN\n已连接 · ")), qPrintable(tray->icon()->toolTip()));
    app.appState().localeLogic()->setCode(QStringLiteral("en"));

    tray->connectAction()->trigger();
    QTRY_COMPARE(app.appState().core().currentState(), CoreStatus::disconnected);
    QTRY_COMPARE(node->coreStatus(), CoreStatus::disconnected);
    QCOMPARE(tray->connectAction()->text(), QStringLiteral("Connect"));
    QVERIFY(showsIcon(tray, false));
    QVERIFY(!app.appState().core().hasCurrentCore());
    // The user asked: nothing to tell.
    QCOMPARE(told.count(QStringLiteral("the tunnel dropped")), 0);
  }

  void aDropIsToldOnce_data()
  {
    QTest::addColumn<QByteArray>("switches"); // the stand-in core's
    QTest::addColumn<QString>("why");
    QTest::newRow("the core ends by itself: told, and connected again")
        << QByteArray(R"({"exit_after_ms": 1500, "exit_code": 1})") << Texts::current().tunnelLostCoreEnded();
  }

  // A tunnel that drops without the user asking is told once, with why; the client brings it
  // back where that helps (the network is there here).
  void aDropIsToldOnce()
  {
    QFETCH(QByteArray, switches);
    QFETCH(QString, why);
    _sim->setCoreSwitches(Json::parse(switches.toStdString()));
    MainWindow &app = waitForHome(open(Tray::Mode::always));
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(node->selectNode().has_value());
    LogCapture told("velka.ui"); // one category at a time
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(told.count(QStringLiteral("the tunnel dropped without the user asking: ") + why), 1, 15000);
    _sim->setCoreSwitches(std::nullopt); // a core started from now on keeps running
    const QString line = QStringLiteral("/v3/vpn/line/config/encry");
    QTRY_COMPARE_WITH_TIMEOUT(_sim->requestCount(line), 2, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QVERIFY(showsIcon(app.appState().tray(), true));
    QVERIFY(node->wantsConnection());
    QCOMPARE(told.count(QStringLiteral("the tunnel dropped")), 1);
  }

  // Another VPN holds the tunnel device: the core says so as it starts and ends (its FATAL
  // line). The user is told once by a toast, the tunnel never counts as up, and the client does
  // not try again by itself, which would only fight the other VPN.
  void anotherVpnAtTheStartIsToldAndNotFought()
  {
    _sim->setCoreSwitches(Json::parse(R"({"start_failure": "configure tun interface: device or resource busy"})"));
    MainWindow &app = waitForHome(open(Tray::Mode::always));
    QStringList toasts;
    connect(app.overlay().toasts(), &ToastQueue::shown, &app, [&toasts](const QString &text) { toasts << text; });
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(node->selectNode().has_value());
    LogCapture told("velka.ui");
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(toasts, QStringList{Texts::current().startFailedOtherVpn()}, 15000);
    QTRY_COMPARE(node->coreStatus(), CoreStatus::disconnected);
    QVERIFY(!node->wantsConnection());
    QVERIFY(showsIcon(app.appState().tray(), false));
    QTRY_COMPARE(app.appState().api().pendingRequests(), 0);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    QCOMPARE(told.count(QStringLiteral("the tunnel dropped")), 0);
    QCOMPARE(toasts.size(), 1);
  }

  // Picking a location connects to it and goes back to the connection: to the page the locations
  // were opened from, or to the home page in place of the locations opened from the menu.
  void pickingALocationGoesBackToTheConnection_data()
  {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("opened from the home page") << false;
    QTest::newRow("opened from the menu") << true;
  }

  void pickingALocationGoesBackToTheConnection()
  {
    QFETCH(bool, fromMenu);
    MainWindow &app = waitForHome(open());
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(!node->groupList().isEmpty());
    if (fromMenu)
      app.navigator().replace(QStringLiteral("/location"));
    else
      app.navigator().push(QStringLiteral("/location"));
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    auto *locations = frame ? qobject_cast<LocationPage *>(frame->page()) : nullptr;
    QVERIFY(locations);
    QTRY_VERIFY(!locations->tiles().isEmpty());
    QTest::mouseClick(locations->tiles().first(), Qt::LeftButton); // the automatic choice: everyone's
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home"));
    QCOMPARE(app.navigator().history().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
  }

  // A core that refuses to start: the home page says why in one line, keeping the core's cause
  // in sight however long its words, and the log is one key press away.
  void aStartThatFailsIsToldOnTheHomePage()
  {
    _sim->setCoreSwitches(
        Json::parse(R"({"start_failure": "start inbound/mixed[mixed-in]: listen tcp 127.0.0.1:2080: bind: address already in use"})"));
    MainWindow &app = waitForHome(open());
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(node->selectNode().has_value());
    Announcements told(&app);
    QCOMPARE(told.role(), QAccessible::AlertMessage);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connectError, 15000);
    // A screen reader hears the attempt and its end, with the cause, whatever has the focus.
    QCOMPARE(told.texts().value(0), QStringLiteral("Connecting…"));
    QVERIFY2(told.texts().size() == 2 && told.texts().last().startsWith(QStringLiteral("Not connected. The tunnel did not start")) &&
                 told.texts().last().endsWith(QStringLiteral("address already in use")),
             qPrintable(told.texts().join(u'|')));
    auto *line = app.findChild<StartFailureLine *>();
    QVERIFY(line);
    QTRY_VERIFY(line->isVisible());
    QVERIFY2(line->label()->text().startsWith(QStringLiteral("The tunnel did not start")), qPrintable(line->label()->text()));
    QVERIFY2(line->label()->text().endsWith(QStringLiteral("address already in use")), qPrintable(line->label()->text()));
    QVERIFY(line->label()->accessibleName().contains(QStringLiteral("listen tcp 127.0.0.1:2080")));
    QVERIFY(!app.appState().core().hasCurrentCore());
    QTest::keyClick(line->logButton(), Qt::Key_Return);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/logViewer"));
    // A new attempt clears it.
    _sim->setCoreSwitches(std::nullopt);
    app.navigator().pop();
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QVERIFY(!line->isVisible());
    QCOMPARE(told.texts().last(), QStringLiteral("Connected"));
    QCOMPARE(app.findChild<ConnectRings *>()->accessibleDescription(), QStringLiteral("Connected"));
  }

  // While connected the home page shows the time and the speed each way, read from the core's
  // control interface; hidden, minimised or covered by another page, nothing is read or drawn.
  void trafficLineWhileSeen()
  {
    MainWindow &app = waitForHome(open(Tray::Mode::always));
    NodeLogic *node = app.appState().nodeLogic();
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    HomePage *home = frame ? qobject_cast<HomePage *>(frame->page()) : nullptr;
    QVERIFY(home);
    TrafficLine *line = home->trafficLine();
    QVERIFY(!line->isVisible()); // not connected
    QTRY_VERIFY(node->selectNode().has_value());
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QVERIFY(line->isVisible());
    const auto coreSays = [&app](const char *what) { return app.appState().core().log().entries().filter(QLatin1String(what)).size(); };
    QTRY_VERIFY_WITH_TIMEOUT(line->text().contains(QStringLiteral("↑")), 5000);
    static const QRegularExpression shown(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d   ↑ [\\d.]+ [KMG]?B/s   ↓ [\\d.]+ [KMG]?B/s$"));
    QVERIFY2(shown.match(line->text()).hasMatch(), qPrintable(line->text()));
    QVERIFY2(line->accessibleName().startsWith(QStringLiteral("Connected for ")), qPrintable(line->accessibleName()));
    QVERIFY2(line->accessibleName().contains(QStringLiteral("Upload ")), qPrintable(line->accessibleName()));
    QVERIFY2(line->accessibleDescription().startsWith(QStringLiteral("This session: ")), qPrintable(line->accessibleDescription()));
    QCOMPARE(line->toolTip(), line->accessibleDescription());
    QVERIFY(node->isReadingTraffic());
    QCOMPARE(coreSays("/traffic reader connected"), 1);

    struct Away
    {
      const char *name;
      std::function<void()> leave;
      std::function<void()> back;
    };
    const Away aways[] = {
        {"hidden in the tray", [&app] { app.hide(); }, [&app] { app.showAndFocus(); }},
        {"minimised", [&app] { app.showMinimized(); }, [&app] { app.showNormal(); }},
        {"another page on top", [&app] { app.navigator().push(QStringLiteral("/location")); }, [&app] { app.navigator().pop(); }},
    };
    int readers = 1;
    for (const Away &away : aways) {
      away.leave();
      QTRY_VERIFY2(!line->isWatching(), away.name);
      QVERIFY2(!node->isReadingTraffic(), away.name);
      QTRY_VERIFY2_WITH_TIMEOUT(coreSays("/traffic reader left") == readers, away.name, 5000);
      const QString frozen = line->text();
      QTest::qWait(1500); // more than a second of the stream and of the clock
      QCOMPARE(line->text(), frozen);
      away.back();
      QTRY_VERIFY2(line->isWatching(), away.name);
      QVERIFY2(node->isReadingTraffic(), away.name);
      ++readers;
      QTRY_VERIFY2_WITH_TIMEOUT(coreSays("/traffic reader connected") == readers, away.name, 5000);
      QTRY_VERIFY_WITH_TIMEOUT(line->text() != frozen, 5000);
    }

    // Disconnected: the line goes, and nothing is read.
    node->stop();
    QTRY_COMPARE(node->coreStatus(), CoreStatus::disconnected);
    QVERIFY(!line->isVisible());
    QVERIFY(!node->isReadingTraffic());
  }
};

QTEST_MAIN(TestConnectionWindow)
#include "test_connection_window.moc"
