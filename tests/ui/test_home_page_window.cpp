/*
 * Opens the main window at the home page, then hides, refocuses, minimises and restores it and
 * pushes another route, reading the rings' state after each step. All steps share one window and
 * their order matters: the rings are seen turning before each stop, so a stop cannot be left over
 * from the step before.
 */
#include <QtTest>

#include <QClipboard>
#include <QSvgRenderer>
#include <QtWidgets>
#include <functional>
#include <numbers>

#include "control/base_url_check.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "control/message_center.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/about_page.h"
#include "page/connect_rings.h"
#include "page/home_page.h"
#include "page/location_page.h"
#include "page/mode_switch.h"
#include "page/modify_page.h"
#include "page/node_tile.h"
#include "page/pay_page.h"
#include "page/setting_page.h"
#include "page/switch_row.h"
#include "page/tap_counter.h"
#include "page/traffic_line.h"
#include "page/turning_art.h"
#include "platform/login_start.h"
#include "root/main_window.h"
#include "root/routes.h"
#include "root/widget_ui_host.h"
#include "service_simulator.h"
#include "shell_test.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/navigator.h"
#include "ui/frame/top_bar_view.h"
#include "ui/frame/user_card_view.h"
#include "ui/frame/window_button.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/card_button.h"
#include "ui/kit/flag_icon.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/overlay/action_sheet.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/loading_mask.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_notice.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

using namespace std::chrono_literals;

// The home page in the window: what the page alone cannot show (test_home_page builds it by
// itself): the rings stop while the window is hidden or minimised, or another page covers them.
class TestHomePageWindow : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  // Qt Test calls this before each test function.
  void init() { initShell(); }

  // The rings turn only while someone can see them, and go on from where they were.
  void ringsStopWhileNobodySeesThem()
  {
    MainWindow &app = openAtHome();
    auto *home = page<HomePage>();
    QVERIFY(home);
    ConnectRings *rings = home->rings();
    QTRY_VERIFY(rings->isTurning());
    // A phase above zero shows that the animation really advances, beyond the flag alone.
    QTRY_VERIFY(rings->phase() > 0);
    app.hide();
    // Checked without retrying: the rings must have stopped by the time hide() returns.
    QVERIFY(!rings->isTurning());
    const qreal stopped = rings->phase();
    // qWait keeps the event loop running, so an animation still active could move the phase here.
    QTest::qWait(100);
    QCOMPARE(rings->phase(), stopped);
    app.showAndFocus();
    QTRY_VERIFY(rings->isTurning());
    app.showMinimized();
    QTRY_VERIFY(!rings->isTurning());
    app.showNormal();
    QTRY_VERIFY(rings->isTurning());
    // The window itself stays shown, so this stop must come from the page change. The rings
    // pointer is read again afterwards, so the home page must outlive the push.
    app.navigator().push(QStringLiteral("/location"));
    QTRY_VERIFY(!rings->isTurning());
  }
};

QTEST_MAIN(TestHomePageWindow)
#include "test_home_page_window.moc"
