/*
 * Drives the main window with route pushes, mouse clicks, pointer moves and tray signals, then
 * reads the outcome back from the navigator, the frame's widgets and the controllers behind them.
 * A slot ending in _data fills a table, and the slot of the same name runs once for each of its
 * rows, reading them with QFETCH. A plain QCOMPARE or QVERIFY demands that the effect is there as
 * soon as the call returns, while the QTRY forms keep the event loop running until it arrives or
 * time runs out. Pointers taken from frame() should be fetched again after a change of route,
 * account or language. The clipboard and Profile::data() are shared beyond a single window, so
 * tests set or clear what they depend on.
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
#include "text/web_address.h"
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

// The frame around every page under the offscreen platform, against the simulator: the launch
// page, the menu and its selection, the header bar, the top bar and the user card, the window's
// buttons, the tray, and what every pressable control is called.
class TestFrame : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  // QtTest calls this before each test function, and again before each row of a data-driven one,
  // so rows do not build on one another.
  void init() { initShell(); }

  // The window is examined while the launch page still stands, then polled until home has taken
  // over. The history must be exactly one entry long: had home been pushed over the launch page,
  // pop() would have somewhere to return to.
  void launchPageMakesWayForHomeWithNoWayBack()
  {
    MainWindow &app = open();
    QCOMPARE(app.windowTitle(), QStringLiteral("Velka VPN"));
    QCOMPARE(app.size(), QSize(600, 500));
    QCOMPARE(app.navigator().currentRoute(), QString()); // the launch page, without the frame
    QVERIFY(!frame());
    QTRY_COMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});
    QVERIFY(frame());
    QVERIFY(!app.navigator().pop());
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home"));
  }

  // Routes are pushed on top of one another without popping, so each page also has to open over
  // all those before it.
  void everyRouteOpensInsideTheFrame()
  {
    MainWindow &app = openAtHome();
    for (const QString &route : Routes::names()) {
      QVERIFY2(app.navigator().push(route), qPrintable(route));
      QVERIFY(frame());
      QCOMPARE(frame()->routeName(), route);
    }
    // A refused push must return false and also leave the stack as it was, so the history is
    // compared whole and not only its top.
    const QStringList before = app.navigator().history();
    QVERIFY(!app.navigator().push(QStringLiteral("/nowhere")));
    QCOMPARE(app.navigator().history(), before);
  }

  void menuSelectionFollowsTheRoute_data()
  {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("selected"); // empty: no item
    QTest::newRow("home") << "/home"
                          << "home";
    QTest::newRow("locations") << "/location"
                               << "location";
    QTest::newRow("share") << "/share"
                           << "share";
    QTest::newRow("messages") << "/msg"
                              << "msg";
    QTest::newRow("feedback") << "/vpnLog"
                              << "log";
    QTest::newRow("settings") << "/setting"
                              << "setting";
    QTest::newRow("about") << "/about"
                           << "about";
    QTest::newRow("account: none") << "/account"
                                   << "";
    QTest::newRow("sign in: none") << "/signIn"
                                   << "";
    QTest::newRow("plans: none") << "/vip"
                                 << "";
  }

  // Collects the types of all selected items and compares them as a list, which also catches two
  // items lit at once.
  void menuSelectionFollowsTheRoute()
  {
    QFETCH(QString, route);
    QFETCH(QString, selected);
    MainWindow &app = openAtHome();
    app.navigator().push(route);
    QStringList selectedTypes;
    for (MenuItemView *item : frame()->menuItems()) {
      if (item->isSelected()) selectedTypes << item->type();
    }
    // An empty cell means an empty list, not a list holding one empty string: "/vip" expects no
    // entries, "/vpnLog" expects exactly "log".
    QCOMPARE(selectedTypes, selected.isEmpty() ? QStringList() : QStringList{selected});
  }

  // A menu tap swaps the top of the stack. From "/home", tapping settings must leave only
  // "/setting", not "/home" followed by "/setting".
  void menuTapsReplaceTheRouteAndTheSelectedOneDoesNothing()
  {
    MainWindow &app = openAtHome();
    // Kept to compare by address: the route alone would read "/home" even if the tap had built the
    // page again.
    QWidget *homePage = app.navigator().currentPage();
    QTest::mouseClick(frame()->menuItem(QStringLiteral("home")), Qt::LeftButton);
    QCOMPARE(app.navigator().currentPage(), homePage); // no reload
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});

    QTest::mouseClick(frame()->menuItem(QStringLiteral("setting")), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/setting")}); // replaced, no history
    QTest::mouseClick(frame()->menuItem(QStringLiteral("log")), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/vpnLog")});
  }

  // The back button depends on the depth of the history. Pushing "/modify" over "/home" makes two
  // entries and shows it; resetting to "/pay" leaves one, so the bar is there but its button is
  // not.
  void theHeaderBarGoesBackWhenThereIsHistory()
  {
    MainWindow &app = openAtHome();
    app.navigator().push(QStringLiteral("/modify"));
    GradientAppBar *bar = page<ModifyPage>()->appBar();
    QVERIFY(bar);
    // Height and visibility are polled because they may settle only once pending events have run.
    QTRY_COMPARE(bar->height(), 56);
    QTRY_VERIFY(bar->backButton()->isVisible());
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});

    app.navigator().resetTo(QStringLiteral("/pay"));
    QVERIFY(page<PayPage>()->appBar());
    QVERIFY(!page<PayPage>()->appBar()->backButton()->isVisible());
  }

  // The support address is a configured base with "/service" added. With an empty base only
  // "/service" is left, which has no scheme and must be refused, as must schemes that lead to
  // files or system settings.
  void supportOpensOnlyAWebAddress()
  {
    QVERIFY(WebAddress::isWeb(QUrl(QStringLiteral("https://www.velka.example/service"))));
    QVERIFY(!WebAddress::isWeb(QUrl(QStringLiteral("/service")))); // an empty address
    QVERIFY(!WebAddress::isWeb(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!WebAddress::isWeb(QUrl(QStringLiteral("ms-settings:network"))));
  }

  // Support where no browser opens (none here: no handler under the offscreen platform): the
  // address is offered to copy, and Copy puts it on the clipboard.
  void supportWithoutABrowserOffersTheAddress()
  {
    MainWindow &app = openAtHome();
    // The configuration has to be filled before the address is put together; read too early, it
    // would give just "/service".
    QTRY_VERIFY(!app.appState().baseUrlCheck()->configData().openAdAddress.isEmpty());
    const QString address = app.appState().baseUrlCheck()->configData().openAdAddress + QStringLiteral("/service");
    // Emptied first, so that the address found at the end can only have been put there by this
    // test's click on Copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(frame()->topBar()->supportButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog->body());
    // The address may be one part of a longer label, so any label in the dialog containing it will
    // do.
    bool shown = false;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
      shown = shown || label->text().contains(address);
    QVERIFY2(shown, qPrintable(address));
    QCOMPARE(dialog->okButton()->text(), Texts::current().copy());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
  }

  // The dot mirrors the message centre's flag in both directions, and opening the messages clears
  // the flag itself, not only the dot.
  void redDotFollowsNewMessagesAndGoesOnOpening()
  {
    MainWindow &app = openAtHome();
    MessageCenter *messages = app.appState().messageCenter();
    messages->setHasNewMessage(true);
    QVERIFY(frame()->menuItem(QStringLiteral("msg"))->hasDot());
    for (MenuItemView *item : frame()->menuItems()) {
      if (item->type() != QLatin1String("msg")) QVERIFY(!item->hasDot());
    }
    messages->setHasNewMessage(false);
    QVERIFY(!frame()->menuItem(QStringLiteral("msg"))->hasDot());

    // Raised again because the step before lowered it; otherwise the checks after the click would
    // hold without the click doing anything.
    messages->setHasNewMessage(true);
    QTest::mouseClick(frame()->menuItem(QStringLiteral("msg")), Qt::LeftButton);
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/msg"));
    QVERIFY(!messages->hasNewMessage());
    QVERIFY(!frame()->menuItem(QStringLiteral("msg"))->hasDot());
  }

  void userCardShowsTheGuestOrTheAccount()
  {
    MainWindow &app = openAtHome();
    UserCardView *card = frame()->userCard();
    QCOMPARE(card->firstLine(), QStringLiteral("Sign in / Sign up"));
    // The point lies near the card's top left corner; without it the click would go to the centre.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/signIn"));
    QCOMPARE(app.navigator().history().size(), 2); // on top: the page can go back

    // Starts from the current record and changes three fields, so the rest keeps the values it
    // had.
    UserResp account = app.appState().userLogic()->userInfo();
    account.status = 1;
    account.username = QStringLiteral("demo");
    account.eid = 778899;
    // Stored before setUserInfo, so that anything reacting to that call and reading the profile
    // finds the same account.
    Profile::data().account.userInfo = account;
    app.appState().userLogic()->setUserInfo(account);
    // Fetched again: the route has moved to "/signIn" and the account has changed since the first
    // pointer was taken.
    card = frame()->userCard();
    QCOMPARE(card->firstLine(), QStringLiteral("demo  ›"));
    QCOMPARE(card->idLine(), QStringLiteral("ID: 778899"));
    // The chip copies the bare number: the card shows "ID: 778899", the clipboard gets "778899".
    QTest::mouseClick(card->copyChip(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("778899"));
    // There may be no current toast yet. The empty string then simply fails to match and polling
    // goes on, where calling text() on null would crash.
    QTRY_COMPARE(app.overlay().toasts()->current() ? app.overlay().toasts()->current()->text() : QString(), Texts::current().copySuccess());
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/account"));
  }

  void userCardCountsAnAbsentStatusAsSignedIn_data()
  {
    QTest::addColumn<bool>("hasStatus");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<bool>("signedIn");
    // With hasStatus false the status column is not used; its 0 only fills the cell.
    QTest::newRow("absent: an account") << false << qint64(0) << true;
    QTest::newRow("0: the device account") << true << qint64(0) << false;
    QTest::newRow("1: an account") << true << qint64(1) << true;
  }

  // The card's text and the page its tap opens are checked together, since the two must agree on
  // who counts as signed in.
  void userCardCountsAnAbsentStatusAsSignedIn()
  {
    QFETCH(bool, hasStatus);
    QFETCH(qint64, status);
    QFETCH(bool, signedIn);
    MainWindow &app = openAtHome();
    // Only the controller learns of the record: the card and its tap both ask it.
    UserResp user = app.appState().userLogic()->userInfo();
    // An optional without a value differs from one holding 0: the first counts as an account, the
    // second as the guest.
    user.status = hasStatus ? std::optional<qint64>(status) : std::nullopt;
    user.username = QStringLiteral("demo");
    app.appState().userLogic()->setUserInfo(user);
    QCOMPARE(frame()->userCard()->firstLine(), signedIn ? QStringLiteral("demo  ›") : QStringLiteral("Sign in / Sign up"));
    QTest::mouseClick(frame()->userCard(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), signedIn ? QStringLiteral("/account") : QStringLiteral("/signIn"));
  }

  // Entering one button must also clear the hover of the other, so both are checked after each
  // move.
  void windowButtonsFollowThePointer()
  {
    openAtHome();
    WindowButton *close = frame()->topBar()->windowButtons()->closeButton();
    WindowButton *minimise = frame()->topBar()->windowButtons()->minimiseButton();
    QTest::mouseMove(close);
    QVERIFY(close->isHovered());
    QVERIFY(!minimise->isHovered());
    QTest::mouseMove(minimise);
    QVERIFY(!close->isHovered());
    QVERIFY(minimise->isHovered());
  }

  void closeHidesToTheTrayOrMinimisesWithoutOne_data()
  {
    QTest::addColumn<Tray::Mode>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("with a tray: hidden") << Tray::Mode::always << true;
    QTest::newRow("without a tray: minimised") << Tray::Mode::never << false;
  }

  void closeHidesToTheTrayOrMinimisesWithoutOne()
  {
    QFETCH(Tray::Mode, tray);
    QFETCH(bool, hidden);
    MainWindow &app = openAtHome(tray);
    WindowButtons *buttons = frame()->topBar()->windowButtons();
    QCOMPARE(buttons->closeButton()->size(), QSize(46, 32));
    QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
    QCOMPARE(app.isHidden(), hidden);
    QCOMPARE(app.isMinimized(), !hidden);
    if (hidden) {
      emit app.appState().tray()->showWindowRequested(); // the tray's left click
      QVERIFY(app.isVisible());
      QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home")); // same page and state
    }
    // Brings the window back in both rows, since in the one without a tray it is still minimised
    // from the close button.
    app.showAndFocus();
    QTest::mouseClick(buttons->minimiseButton(), Qt::LeftButton);
    QVERIFY(app.isMinimized());
    // Qt counts a minimised window as visible, which is what tells it apart from one hidden in the
    // tray.
    QVERIFY(app.isVisible());
  }

  // The login entry's --hidden: into the tray where there is one (no window, none minimised in
  // the taskbar), minimised where there is none; the client starts either way.
  void hiddenStartsInTheTrayOrMinimisedWithoutOne_data()
  {
    QTest::addColumn<Tray::Mode>("tray");
    QTest::newRow("with a tray: in the tray only") << Tray::Mode::always;
    QTest::newRow("without a tray: minimised") << Tray::Mode::never;
  }

  void hiddenStartsInTheTrayOrMinimisedWithoutOne()
  {
    QFETCH(Tray::Mode, tray);
    // Opened through startWindow and not openAtHome, because a hidden start has to be asked for
    // when the window is launched.
    _app = startWindow(QStringLiteral("machine-shell"), QStringLiteral("en"), tray, {}, true);
    MainWindow &app = waitForHome(*_app);
    if (tray == Tray::Mode::always) {
      QVERIFY(app.appState().tray()->isReady());
      QVERIFY(!app.isVisible());
      // Both checks are needed: the window must be neither on screen nor waiting minimised.
      QVERIFY(!app.isMinimized());
      emit app.appState().tray()->showWindowRequested(); // the tray's left click
      QVERIFY(app.isVisible());
      QVERIFY(!app.isMinimized());
    } else {
      QVERIFY(app.isVisible());
      QVERIFY(app.isMinimized());
    }
  }

  void languageChangeRelabelsTrayAndTitle()
  {
    MainWindow &app = openAtHome(Tray::Mode::always);
    Tray *tray = app.appState().tray();
    QVERIFY(tray->isReady());
    // Reads the menu afresh at each call, with "-" for a separator, so one comparison covers
    // labels, order and grouping.
    auto texts = [tray] {
      QStringList list;
      for (QAction *action : tray->menu()->actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
      return list;
    };
    QCOMPARE(texts(), QStringList({"Connect", "-", "Show Velka", "-", "Quit"}));
    // Only the beginning is compared, which leaves room for more text after the state.
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("Velka VPN\nNot connected")), qPrintable(tray->icon()->toolTip()));
    app.appState().localeLogic()->setCode(QStringLiteral("cn"));
    // Compared without polling: the menu, tooltip and title must have changed by the time setCode
    // returns.
    QCOMPARE(texts(), QStringList({"开启维卡", "-", "显示维卡", "-", "退出"}));
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("维卡VPN\n未连接")), qPrintable(tray->icon()->toolTip()));
    QCOMPARE(app.windowTitle(), QStringLiteral("维卡VPN"));
    // The frame is built again in the new language.
    QCOMPARE(frame()->menuItem(QStringLiteral("home"))->text(), QStringLiteral("首页"));
    // What a screen reader or a tooltip says of the window's buttons follows it too.
    app.navigator().push(QStringLiteral("/logViewer"));
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/logViewer"));
    QStringList spoken;
    // Hidden widgets are passed over; only what is on screen has to speak the new language.
    for (QWidget *w : app.findChildren<QWidget *>()) {
      if (w->isVisible()) spoken << w->accessibleName() << w->toolTip();
    }
    // The list is searched for whole strings, so "Back" would not match inside a longer text.
    // Missing English alone would also hold if the names were empty, hence the search for the
    // Chinese ones below.
    for (const char *english : {"Back", "Close", "Minimise"})
      QVERIFY2(!spoken.contains(QLatin1String(english)), english);
    for (const char *chinese : {"返回", "关闭", "最小化"})
      QVERIFY2(spoken.contains(QString::fromUtf8(chinese)), chinese);
    // Going back must give the first list again, with nothing added or left over from the switch.
    app.appState().localeLogic()->setCode(QStringLiteral("en"));
    QCOMPARE(texts(), QStringList({"Connect", "-", "Show Velka", "-", "Quit"}));
  }

  // Each button needs a name for screen readers and must be reachable by Tab. The route goes into
  // the failure message because the same checks run on three pages.
  void everyPressableControlHasAName()
  {
    MainWindow &app = openAtHome();
    for (const QString &route : {QStringLiteral("/home"), QStringLiteral("/setting"), QStringLiteral("/about")}) {
      app.navigator().resetTo(route);
      for (QAbstractButton *button : frame()->findChildren<QAbstractButton *>()) {
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(route + QLatin1Char(' ') + button->objectName()));
        // The policy is a set of flags, so strong focus passes too, while click-only focus does
        // not.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
      }
      for (SectionCard *card : frame()->findChildren<SectionCard *>()) {
        // A card that Tab cannot reach is not treated as pressable and may go without a name.
        if (card->focusPolicy() & Qt::TabFocus) QVERIFY(!card->accessibleName().isEmpty());
      }
    }
    // Tab walks the frame in reading order: the top bar, the user card, the menu.
    auto nextTabStop = [](QWidget *from) {
      QWidget *next = from->nextInFocusChain();
      // The focus chain is a ring, so the walk stops at its starting widget if there is no other
      // stop. Visibility is asked relative to the window, so it does not depend on the window
      // itself being shown.
      while (next != from && !(next->focusPolicy() & Qt::TabFocus && next->isVisibleTo(from->window())))
        next = next->nextInFocusChain();
      return next;
    };
    WindowButtons *buttons = frame()->topBar()->windowButtons();
    // Checks the joins between neighbouring groups rather than the whole chain: support to the
    // window buttons, those to the card, the card's chip to the menu, and the first menu item to
    // the second.
    QCOMPARE(nextTabStop(frame()->topBar()->supportButton()), buttons->minimiseButton());
    QCOMPARE(nextTabStop(buttons->closeButton()), frame()->userCard());
    QCOMPARE(nextTabStop(frame()->userCard()->copyChip()), frame()->menuItems().first());
    QCOMPARE(nextTabStop(frame()->menuItems()[0]), frame()->menuItems()[1]);
  }
};

// Creates the application object and runs the private slots as tests. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrame)
#include "test_frame.moc"
