#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include "app/my_app.h"
#include "core_processes.h"
#include "l10n/s.h"
#include "log_capture.h"
#include "logic/launch_logic.h"
#include "logic/node_logic.h"
#include "logic/user_logic.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "test_window.h"
#include "util/global.h"
#include "util/native_util.h"
#include "util/sp_util.h"
#include "window_test.h"

namespace QTest {
template<> inline char *toString(const CoreStatus &status)
{
  return qstrdup(qPrintable(coreStatusName(status)));
}
} // namespace QTest

// The whole window with the stand-in core behind it: what the client does around a connection
// beyond the connect press (connect at start).
class TestConnectionWindow : public WindowTest
{
  Q_OBJECT

  MyApp &open(Tray::Mode tray = Tray::Mode::never)
  {
    _app = TestWindow::start(QStringLiteral("machine-connection"), QStringLiteral("en"), tray);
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
    QTest::addColumn<bool>("chosen");  // the choice stored in the profile
    QTest::addColumn<bool>("connects");
    QTest::newRow("on: connected once the user has loaded") << true << true;
    QTest::newRow("off: the client waits for the user") << false << false;
  }

  // The choice in the profile is what the root follows at start.
  void connectAtStart()
  {
    QFETCH(bool, chosen);
    QFETCH(bool, connects);
    Global::data().connectAtStart = chosen;
    MyApp &app = TestWindow::waitForHome(open());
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
};

QTEST_MAIN(TestConnectionWindow)
#include "test_connection_window.moc"
