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

// The locations page in the window against the simulator, for what the page alone cannot show
// (test_location_page builds it by itself): when the tiles are drawn again as the service's list
// comes anew.
class TestLocationPageWindow : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  void init() { initShell(); }

  // The tiles stay through what changes neither the locations nor the selection (a fresh list
  // that is the same, the mode), so that the focus and a reader's place in them survive; a new
  // selection redraws them.
  void locationTilesRedrawOnlyForTheirOwnNews()
  {
    MainWindow &app = openAtHome();
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(!node->groupList().isEmpty());
    app.navigator().push(QStringLiteral("/location"));
    auto *locations = page<LocationPage>();
    QVERIFY(locations);
    QTRY_VERIFY(locations->tiles().size() > 1);
    QPointer<NodeTile> first = locations->tiles().first();
    const int asked = _sim->requestCount(QStringLiteral("/v2/vpn/group/list"));
    node->getGroupList();
    QTRY_VERIFY(_sim->requestCount(QStringLiteral("/v2/vpn/group/list")) > asked);
    QTRY_COMPARE(app.appState().api().pendingRequests(), 0);
    node->setIsGlobal(!node->isGlobal());
    QCoreApplication::processEvents();
    QCOMPARE(locations->tiles().first(), first.data());

    const QList<NodeData> ordered = LocationPage::orderedNodes(node->groupList());
    node->setSelectNode(ordered[1]);
    QTRY_VERIFY(!first);
    QVERIFY(locations->tiles()[1]->isSelected());
    QVERIFY(!locations->tiles()[0]->isSelected());
  }
};

QTEST_MAIN(TestLocationPageWindow)
#include "test_location_page_window.moc"
