/*
 * Drives the whole client window by simulated mouse and keyboard and checks what the widgets, the
 * navigator and the controllers report afterwards. A window test goes through open() or
 * openAtHome(), which put the window in _app; frame() and page() then look up what the navigator
 * shows at that moment, so they have to be asked again after a step that changes the page or the
 * language. Slots ending in _data fill the rows for the test of the same name, which runs once per
 * row and takes its values with QFETCH. Checks on things that finish later, such as fades, answers
 * from the simulator and deferred deletion, use the QTRY macros, while plain checks demand that
 * the effect is there at once. A few tests need no window and call static functions or the drawing
 * classes directly; the ring tests compare their images with an exact rotation computed here.
 */
#include <QtTest>

#include <QClipboard>
#include <QSvgRenderer>
#include <QtWidgets>
#include <functional>
#include <numbers>

#include "app/my_app.h"
#include "app/routes.h"
#include "app/widget_ui_host.h"
#include "data/http_api.h"
#include "l10n/s.h"
#include "logic/base_url_check.h"
#include "logic/message_center.h"
#include "logic/launch_logic.h"
#include "logic/locale_logic.h"
#include "logic/node_logic.h"
#include "logic/user_logic.h"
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
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/global.h"
#include "state/sp_util.h"
#include "test_support.h"
#include "test_window.h"
#include "text/my_util.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/navigator.h"
#include "ui/frame/pc_layout_view.h"
#include "ui/frame/top_bar_view.h"
#include "ui/frame/user_card_view.h"
#include "ui/frame/window_button.h"
#include "ui/kit/card_button.h"
#include "ui/kit/flag_icon.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/overlay/action_sheet.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/loading_mask.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/snack_notice.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

using namespace std::chrono_literals;

namespace {

// White pictures turned clockwise by `turns` (times each one's speed) about `centre` and laid over
// `beneath`, sampled exactly: each pixel's centre turned back into the picture, the four pixels
// around it weighed by the fractions in double precision, nothing outside the picture. What the
// rings' frames must match; a painter steps a sample's position by 1/16 of a pixel.
QImage turnedExactly(const QImage &beneath, QPointF centre, const QList<std::pair<QImage, qreal>> &layers, qreal turns)
{
  // The layers are blended into this copy one after another, so a later layer lies over the result
  // of the earlier ones. Written pixels come out fully opaque, which is why the picture beneath
  // has to be opaque itself.
  QImage out = beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const auto &[picture, speed] : layers) {
    const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    const auto at = [&alpha](int x, int y) {
      // Sampling near an edge asks for column -1 or for the column just past the last one.
      // Counting those as 0 makes the picture fade out over its border pixel and keeps the read
      // inside the scan line.
      return x < 0 || y < 0 || x >= alpha.width() || y >= alpha.height() ? 0.0 : double(alpha.constScanLine(y)[x]);
    };
    // One turn is a full circle, so a quarter turn (0.25) at speed 2 gives an angle of pi, half a
    // circle.
    const double angle = 2 * std::numbers::pi * turns * speed;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (int y = 0; y < out.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
        // The offset from the centre is turned back by the angle, half the picture's size moves
        // the origin to its top left corner, and the last 0.5 goes from pixel edges to pixel
        // centres. Unturned, with a picture 4 wide and dx = 0.5, sx is 0.5 + 2 - 0.5 = 2, exactly
        // pixel 2. At a quarter turn the point just below the centre reads what was to its right,
        // which is clockwise because y grows downwards.
        const double sx = dx * cosA + dy * sinA + alpha.width() / 2.0 - 0.5;
        const double sy = -dx * sinA + dy * cosA + alpha.height() / 2.0 - 0.5;
        // Floor, not a plain cast: -0.3 has to give pixel -1 with a fraction of 0.7. A cast would
        // give pixel 0 with a fraction of -0.3, and the weights would be wrong along the left and
        // top edges.
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        // The four weights add up to 1, so dividing by 255 leaves a coverage between 0 and 1.
        const double a =
            ((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy) / 255;
        if (a <= 0) continue;
        // White is laid over each channel by the coverage: a channel of 100 under half coverage
        // gives 50 + 127.5, rounded to 178.
        const auto over = [a](int v) { return int(std::lround(v * (1 - a) + 255 * a)); };
        line[x] = qRgb(over(qRed(line[x])), over(qGreen(line[x])), over(qBlue(line[x])));
      }
    }
  }
  return out;
}

// The most two images' colours differ by, and where.
std::pair<int, QPoint> mostApart(const QImage &one, const QImage &other)
{
  // Two equal images give 0 at (0, 0), so the place means something only when the difference is
  // above 0. The other image has to be at least as large as the first, because it is read at the
  // first one's coordinates.
  std::pair<int, QPoint> most{0, QPoint()};
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
      // The channel that differs most decides, not the sum of the three, so a limit of 2 levels
      // holds for red, green and blue separately. Alpha is not compared.
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      // Only a larger difference replaces the place found, so among equals the first in reading
      // order is reported.
      if (d > most.first) most = {d, QPoint(x, y)};
    }
  }
  return most;
}

} // namespace

// The window under the offscreen platform against the simulator: the launch page, the frame
// with its menu, the tray, the overlay pieces and the settings and about pages.
class TestShell : public WindowTest
{
  Q_OBJECT

  // A started window whose launch page has already made way for "/home".
  MyApp &open(Tray::Mode tray = Tray::Mode::never, const QString &language = QStringLiteral("en"))
  {
    // Returns while the launch page is still up, which the launch test relies on. The window is
    // kept in _app because frame(), page() and the checks reach it from there.
    _app = TestWindow::start(QStringLiteral("machine-shell"), language, tray);
    return *_app;
  }

  // Waits until the launch page has given way, so a test starting here has a frame and a history
  // of just "/home".
  MyApp &openAtHome(Tray::Mode tray = Tray::Mode::never) { return TestWindow::waitForHome(open(tray)); }

  // Null while the launch page is up, since that page stands in the navigator without a frame. The
  // result belongs to the page on top now and should not be kept across navigation.
  PCLayoutView *frame() { return qobject_cast<PCLayoutView *>(_app->navigator().currentPage()); }

  // Null without a frame and also when the page is of another type. Tests use that inside QTRY
  // checks to wait for a page that is being built again.
  template<class T> T *page() { return frame() ? qobject_cast<T *>(frame()->page()) : nullptr; }

private Q_SLOTS:
  void init()
  {
    // This slot hides the base class's init, so that one has to be called by name, and first,
    // because the next line already uses the simulator.
    WindowTest::init();
    // No update is on offer by default, so no update dialog gets in the way of a test; the about
    // page's test switches one on when it needs it.
    _sim->setUpdate(false, false, QString());
  }

  void launchPageMakesWayForHomeWithNoWayBack()
  {
    // The checks down to the missing frame are made before a QTRY lets the event loop run on, as
    // the launch page is gone soon after.
    MyApp &app = open();
    QCOMPARE(app.windowTitle(), QStringLiteral("Velka VPN"));
    QCOMPARE(app.size(), QSize(600, 500));
    QCOMPARE(app.navigator().currentRoute(), QString()); // the launch page, without the frame
    QVERIFY(!frame());
    QTRY_COMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});
    QVERIFY(frame());
    // With a single entry in the history pop() refuses and leaves the page alone, so the launch
    // page cannot be reached again.
    QVERIFY(!app.navigator().pop());
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home"));
  }

  void everyRouteOpensInsideTheFrame()
  {
    MyApp &app = openAtHome();
    // Going by the application's own route list means a route added there is tested without a
    // change here. Each is pushed on top of the last, so opening a page over a deep history is
    // covered as well.
    for (const QString &route : Routes::names()) {
      QVERIFY2(app.navigator().push(route), qPrintable(route));
      QVERIFY(frame());
      QCOMPARE(frame()->routeName(), route);
    }
    // A route nobody knows has to be refused without a trace: push() returns false and the history
    // stays entry for entry the same.
    const QStringList before = app.navigator().history();
    QVERIFY(!app.navigator().push(QStringLiteral("/nowhere")));
    QCOMPARE(app.navigator().history(), before);
  }

  void menuSelectionFollowsTheRoute_data()
  {
    QTest::addColumn<QString>("route");
    // The expected value is the item's type, which need not match the route's name: "/vpnLog"
    // belongs to the item "log".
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
    // Pages reached from elsewhere than the menu leave it with nothing selected, rather than
    // keeping the mark of the page before.
    QTest::newRow("account: none") << "/account"
                                   << "";
    QTest::newRow("sign in: none") << "/signIn"
                                   << "";
    QTest::newRow("plans: none") << "/vip"
                                 << "";
  }

  void menuSelectionFollowsTheRoute()
  {
    QFETCH(QString, route);
    QFETCH(QString, selected);
    MyApp &app = openAtHome();
    app.navigator().push(route);
    // Gathering the types of all selected items catches two marked at once, which asking only for
    // the expected item would miss.
    QStringList selectedTypes;
    for (MenuItemView *item : frame()->menuItems()) {
      if (item->isSelected()) selectedTypes << item->type();
    }
    // For an empty value the expected list has no entries; a list holding one empty string would
    // never match.
    QCOMPARE(selectedTypes, selected.isEmpty() ? QStringList() : QStringList{selected});
  }

  void menuTapsReplaceTheRouteAndTheSelectedOneDoesNothing()
  {
    MyApp &app = openAtHome();
    // The page's address is its identity here: a rebuilt home page would have another one even
    // with the same route.
    QWidget *homePage = app.navigator().currentPage();
    QTest::mouseClick(frame()->menuItem(QStringLiteral("home")), Qt::LeftButton);
    QCOMPARE(app.navigator().currentPage(), homePage); // no reload
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});

    QTest::mouseClick(frame()->menuItem(QStringLiteral("setting")), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/setting")}); // replaced, no history
    QTest::mouseClick(frame()->menuItem(QStringLiteral("log")), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/vpnLog")});
  }

  void theHeaderBarGoesBackWhenThereIsHistory()
  {
    // "/modify" is pushed on top of "/home", and that entry below is what makes the back button
    // appear.
    MyApp &app = openAtHome();
    app.navigator().push(QStringLiteral("/modify"));
    GradientAppBar *bar = page<ModifyPage>()->appBar();
    QVERIFY(bar);
    // The bar gets its height and the button its visibility once the page has been laid out, so
    // both are waited for.
    QTRY_COMPARE(bar->height(), 56);
    QTRY_VERIFY(bar->backButton()->isVisible());
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});

    // resetTo() leaves "/pay" as the only entry, so the same kind of bar has nowhere to go back to
    // and hides its button.
    app.navigator().resetTo(QStringLiteral("/pay"));
    QVERIFY(page<PayPage>()->appBar());
    QVERIFY(!page<PayPage>()->appBar()->backButton()->isVisible());
  }

  void supportOpensOnlyAWebAddress()
  {
    // The support address is the service's site address with "/service" appended. While the site
    // address is empty only "/service" remains, which has no scheme and is refused like the file
    // and system settings addresses below.
    QVERIFY(MyUtil::isWebAddress(QUrl(QStringLiteral("https://www.velka.example/service"))));
    QVERIFY(!MyUtil::isWebAddress(QUrl(QStringLiteral("/service")))); // an empty address
    QVERIFY(!MyUtil::isWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!MyUtil::isWebAddress(QUrl(QStringLiteral("ms-settings:network"))));
  }

  // Support where no browser opens (none here: no handler under the offscreen platform): the
  // address is offered to copy, and Copy puts it on the clipboard.
  void supportWithoutABrowserOffersTheAddress()
  {
    MyApp &app = openAtHome();
    // The site address arrives some time after the start. Building the expected address earlier
    // would give a bare "/service".
    QTRY_VERIFY(!app.appState().baseUrlCheck()->configData().openAdAddress.isEmpty());
    const QString address = app.appState().baseUrlCheck()->configData().openAdAddress + QStringLiteral("/service");
    // Emptied first, so that text left by an earlier test cannot pass for the copy made here.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(frame()->topBar()->supportButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog->body());
    // The address may stand in whichever of the dialog's labels, alone or within a sentence, so
    // all of them are searched.
    bool shown = false;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
      shown = shown || label->text().contains(address);
    QVERIFY2(shown, qPrintable(address));
    QCOMPARE(dialog->okButton()->text(), S::current().copy());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The copy is made after the dialog has handed back its answer, not inside the click, so it is
    // waited for.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
  }

  void redDotFollowsNewMessagesAndGoesOnOpening()
  {
    MyApp &app = openAtHome();
    // The flag is set on the message centre directly, without a message from the service. The dot
    // follows in the same call, hence the plain checks.
    MessageCenter *messages = app.appState().messageCenter();
    messages->setHasNewMessage(true);
    QVERIFY(frame()->menuItem(QStringLiteral("msg"))->hasDot());
    for (MenuItemView *item : frame()->menuItems()) {
      if (item->type() != QLatin1String("msg")) QVERIFY(!item->hasDot());
    }
    messages->setHasNewMessage(false);
    QVERIFY(!frame()->menuItem(QStringLiteral("msg"))->hasDot());

    // Opening the page from the menu clears the mark as part of the press: the flag and the dot
    // are both gone without waiting.
    messages->setHasNewMessage(true);
    QTest::mouseClick(frame()->menuItem(QStringLiteral("msg")), Qt::LeftButton);
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/msg"));
    QVERIFY(!messages->hasNewMessage());
    QVERIFY(!frame()->menuItem(QStringLiteral("msg"))->hasDot());
  }

  void userCardShowsTheGuestOrTheAccount()
  {
    MyApp &app = openAtHome();
    UserCardView *card = frame()->userCard();
    QCOMPARE(card->firstLine(), QStringLiteral("Sign in / Sign up"));
    // The corner of the card is pressed to stay clear of the controls inside it, such as the copy
    // chip, which take the click for themselves.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/signIn"));
    QCOMPARE(app.navigator().history().size(), 2); // on top: the page can go back

    // Changing a copy of the present record keeps its other fields as the service sent them.
    UserResp account = app.appState().userLogic()->userInfo();
    account.status = 1;
    account.username = QStringLiteral("demo");
    account.eid = 778899;
    // The profile and the controller both hold the user, so both get the same record before the
    // card is looked at again.
    Global::data().userInfo = account;
    app.appState().userLogic()->setUserInfo(account);
    // Asked for again because the sign-in page is on top now, and its card need not be the one
    // fetched on the home page.
    card = frame()->userCard();
    QCOMPARE(card->firstLine(), QStringLiteral("demo  ›"));
    QCOMPARE(card->idLine(), QStringLiteral("ID: 778899"));
    QTest::mouseClick(card->copyChip(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("778899"));
    // Between toasts there is no current one. The empty string stands in for it, so the check
    // tries again instead of following a null pointer.
    QTRY_COMPARE(app.overlay().toasts()->current() ? app.overlay().toasts()->current()->text() : QString(), S::current().copySuccess());
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/account"));
  }

  void userCardCountsAnAbsentStatusAsSignedIn_data()
  {
    // The status is optional and only a present 0 means the device's own account. With hasStatus
    // false the number in the row is not used.
    QTest::addColumn<bool>("hasStatus");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("absent: an account") << false << qint64(0) << true;
    QTest::newRow("0: the device account") << true << qint64(0) << false;
    QTest::newRow("1: an account") << true << qint64(1) << true;
  }

  void userCardCountsAnAbsentStatusAsSignedIn()
  {
    QFETCH(bool, hasStatus);
    QFETCH(qint64, status);
    QFETCH(bool, signedIn);
    MyApp &app = openAtHome();
    // Only the controller learns of the record: the card and its tap both ask it.
    UserResp user = app.appState().userLogic()->userInfo();
    user.status = hasStatus ? std::optional<qint64>(status) : std::nullopt;
    user.username = QStringLiteral("demo");
    app.appState().userLogic()->setUserInfo(user);
    // The first line and the route opened by the tap are checked for the same record, so the card
    // cannot show an account and then lead to the sign-in page.
    QCOMPARE(frame()->userCard()->firstLine(), signedIn ? QStringLiteral("demo  ›") : QStringLiteral("Sign in / Sign up"));
    QTest::mouseClick(frame()->userCard(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(app.navigator().currentRoute(), signedIn ? QStringLiteral("/account") : QStringLiteral("/signIn"));
  }

  void windowButtonsFollowThePointer()
  {
    openAtHome();
    WindowButton *close = frame()->topBar()->windowButtons()->closeButton();
    WindowButton *minimise = frame()->topBar()->windowButtons()->minimiseButton();
    // The pointer goes from one button straight to its neighbour: the first has to drop its hover
    // look when the pointer leaves, or both would be lit.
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
    MyApp &app = openAtHome(tray);
    WindowButtons *buttons = frame()->topBar()->windowButtons();
    QCOMPARE(buttons->closeButton()->size(), QSize(46, 32));
    QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
    // The two states exclude each other: with a tray the window is hidden and not minimised,
    // without one it is minimised and not hidden, so there is always a way to bring it back.
    QCOMPARE(app.isHidden(), hidden);
    QCOMPARE(app.isMinimized(), !hidden);
    if (hidden) {
      emit app.appState().tray()->showWindowRequested(); // the tray's left click
      QVERIFY(app.isVisible());
      QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home")); // same page and state
    }
    // The minimise button is tried from a window that is showing. In the row without a tray the
    // close button has just minimised it, and the check would pass without the second click.
    app.showAndFocus();
    QTest::mouseClick(buttons->minimiseButton(), Qt::LeftButton);
    QVERIFY(app.isMinimized());
    // Qt counts a minimised window as visible and a hidden one as not, so this tells minimising
    // from going to the tray. It holds in both rows: the minimise button does not use the tray
    // even where there is one.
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
    // Started directly rather than through open(), which has no parameter for a hidden start; the
    // last argument asks for it.
    _app = TestWindow::start(QStringLiteral("machine-shell"), QStringLiteral("en"), tray, {}, true);
    // Reaching "/home" here shows that the launch goes through without a window on screen.
    MyApp &app = TestWindow::waitForHome(*_app);
    if (tray == Tray::Mode::always) {
      QVERIFY(app.appState().tray()->isReady());
      QVERIFY(!app.isVisible());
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
    MyApp &app = openAtHome(Tray::Mode::always);
    Tray *tray = app.appState().tray();
    QVERIFY(tray->isReady());
    // Reads the menu afresh at each call, with a dash for a separator, so the comparison covers
    // order and grouping as well as the words.
    auto texts = [tray] {
      QStringList list;
      for (QAction *action : tray->menu()->actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
      return list;
    };
    QCOMPARE(texts(), QStringList({"Connect", "-", "Show Velka", "-", "Quit"}));
    // Only the beginning is compared: the name and the connection state on the first two lines.
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("Velka VPN\nNot connected")), qPrintable(tray->icon()->toolTip()));
    app.appState().localeLogic()->setCode(QStringLiteral("cn"));
    QCOMPARE(texts(), QStringList({"开启维卡", "-", "显示维卡", "-", "退出"}));
    QVERIFY2(tray->icon()->toolTip().startsWith(QStringLiteral("维卡VPN\n未连接")), qPrintable(tray->icon()->toolTip()));
    QCOMPARE(app.windowTitle(), QStringLiteral("维卡VPN"));
    // The frame is built again in the new language.
    QCOMPARE(frame()->menuItem(QStringLiteral("home"))->text(), QStringLiteral("首页"));
    // What a screen reader or a tooltip says of the window's buttons follows it too.
    app.navigator().push(QStringLiteral("/logViewer"));
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/logViewer"));
    // Every visible widget gives its accessible name and its tooltip. Hidden ones are left out,
    // since nobody can be told about them.
    QStringList spoken;
    for (QWidget *w : app.findChildren<QWidget *>()) {
      if (w->isVisible()) spoken << w->accessibleName() << w->toolTip();
    }
    // The list is searched for whole entries, so a longer text that merely contains "Close" does
    // not count as a leftover. The log viewer was pushed over another page, which gives it the
    // back button whose name is looked for here.
    for (const char *english : {"Back", "Close", "Minimise"})
      QVERIFY2(!spoken.contains(QLatin1String(english)), english);
    for (const char *chinese : {"返回", "关闭", "最小化"})
      QVERIFY2(spoken.contains(QString::fromUtf8(chinese)), chinese);
    // Going back to English shows that the labels are replaced in both directions, not just away
    // from the language of the start.
    app.appState().localeLogic()->setCode(QStringLiteral("en"));
    QCOMPARE(texts(), QStringList({"Connect", "-", "Show Velka", "-", "Quit"}));
  }

  void toastsQueueOneAfterAnother()
  {
    MyApp &app = openAtHome();
    ToastQueue *toasts = app.overlay().toasts();
    QStringList events;
    QElapsedTimer clock;
    QList<qint64> shownAt;
    connect(toasts, &ToastQueue::shown, this, [&](const QString &text) {
      events << QStringLiteral("shown ") + text;
      shownAt << clock.elapsed();
    });
    connect(toasts, &ToastQueue::gone, this, [&](const QString &text) { events << QStringLiteral("gone ") + text; });
    clock.start();
    app.uiHost().toast(QStringLiteral("one"));
    app.uiHost().toast(QStringLiteral("two"));
    app.uiHost().toast(QStringLiteral("three"));
    // The first toast is on show as soon as it is asked for, so of three only two are waiting.
    QCOMPARE(toasts->waiting(), 2);
    // Two events for each of the three toasts. Waiting for all six also means none of these toasts
    // has a signal left to send to the lambdas, which hold this function's locals by reference.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 5000);
    QCOMPARE(events, QStringList({"shown one", "gone one", "shown two", "gone two", "shown three", "gone three"}));
    // Each stays its 2 s (on the test clock: 2400 ms x 0.02 = 48 ms with both fades).
    QVERIFY2(shownAt[1] - shownAt[0] >= 45 && shownAt[2] - shownAt[1] >= 45, qPrintable(QString::number(shownAt[1] - shownAt[0])));
    QVERIFY(!toasts->current());
  }

  void aClickOnTheLoadingMaskClosesIt()
  {
    MyApp &app = openAtHome();
    app.uiHost().showLoading();
    LoadingMask *mask = app.overlay().loading();
    QVERIFY(mask->isOpen());
    // The mask has to cover the whole window, or the page could still be pressed beside it.
    QCOMPARE(mask->geometry(), app.rect());
    QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(10, 10));
    // Closed in the logical sense at once; the widget stays up for its fade and is hidden only
    // after it, which the next check waits for.
    QVERIFY(!mask->isOpen());
    QTRY_VERIFY(mask->isHidden());
    // The work that put the mask up still ends with its own dismissal, even when the user has
    // closed the mask before.
    app.uiHost().dismissLoading(); // later: nothing harmful
    QVERIFY(mask->isHidden());
  }

  void keysDuringLoadingStayOffThePage_data()
  {
    // The first three would press the card that has the focus, and the last two would move the
    // focus away from the mask. Both kinds have to be swallowed.
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Backtab") << int(Qt::Key_Backtab);
  }

  void keysDuringLoadingStayOffThePage()
  {
    QFETCH(int, key);
    MyApp &app = openAtHome();
    // A widget is the application's focus widget only in an active window, so the focus checks
    // would fail before this.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    app.navigator().replace(QStringLiteral("/about"));
    CardButton *card = page<AboutPage>()->updateCard();
    card->setFocus();
    QCOMPARE(QApplication::focusWidget(), card);
    QSignalSpy clicks(card, &CardButton::clicked);

    app.uiHost().showLoading();
    LoadingMask *mask = app.overlay().loading();
    // Showing the mask takes the focus in the same call. If it came later, a key pressed right
    // after the start of the work would still reach the page.
    QCOMPARE(QApplication::focusWidget(), mask);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); // where the keyboard goes
    QTest::keyClick(card, Qt::Key(key));                        // and aimed at the card itself
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(QApplication::focusWidget(), mask);

    app.uiHost().dismissLoading();
    // The mask remembers who had the focus and returns it when dismissed, so someone using the
    // keyboard does not start again at the top of the page.
    QCOMPARE(QApplication::focusWidget(), card); // back where it was
  }

  void aDialogKeepsTheKeyboardAndGivesItBack()
  {
    MyApp &app = openAtHome();
    QVERIFY(QTest::qWaitForWindowActive(&app));
    app.navigator().replace(QStringLiteral("/setting"));
    CardButton *row = page<SettingPage>()->backupRow();
    row->setFocus();
    // Space on the focused row has to open the dialog just as a click does; the dialog is there
    // when the key event returns.
    QTest::keyClick(row, Qt::Key_Space);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->field());

    // Tab and Backtab go round the dialog's own controls.
    const QList<QWidget *> tabs{dialog->cancelButton(), dialog->okButton(), dialog->field(), dialog->cancelButton()};
    // The focus begins in the field, so four Tabs visit Cancel, OK and the field and end on
    // Cancel. The three Backtabs after that start from Cancel and come back to it, which the focus
    // check further down relies on.
    for (QWidget *expected : tabs) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    const QList<QWidget *> backtabs{dialog->field(), dialog->okButton(), dialog->cancelButton()};
    for (QWidget *expected : backtabs) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Keys aimed at the row below do nothing while the dialog is up.
    QSignalSpy clicks(row, &CardButton::clicked);
    // Tab is among them because, sent to the row, it could move the focus out of the dialog
    // without a click being counted.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab})
      QTest::keyClick(row, key);
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(QApplication::focusWidget(), dialog->cancelButton());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The dialog leaves with an animation, so the layer is waited for; the focus has to be back on
    // the row once it is gone.
    QTRY_VERIFY(!app.overlay().topLayer());
    QCOMPARE(QApplication::focusWidget(), row);
    QCOMPARE(app.appState().baseUrlCheck()->backUpDomain(), QString()); // dismissed: nothing stored
  }

  void aLongDialogKeepsItsButtonsInTheWindow_data()
  {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("a forced update's long notes") << 80 << true;
    QTest::newRow("one line") << 1 << false;
  }

  // The card never grows past the window: a long message scrolls inside it, and OK stays in
  // view and pressable, also after the window shrinks.
  void aLongDialogKeepsItsButtonsInTheWindow()
  {
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    MyApp &app = openAtHome();
    QString notes;
    for (int i = 1; i <= lines; ++i)
      notes += QStringLiteral("Line %1 of the release notes\n").arg(i);
    AppDialog::Options options{S::current().newVersionTips(), notes.trimmed(), S::current().updateNow(), QString(), false, false, {}, {}};
    // A QCoro task starts running when it is called, so the dialog is already up on the next line.
    // The task is kept because it yields the answer once a button is pressed.
    QCoro::Task<int> shown = app.overlay().dialog(options);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog && dialog->body());
    // The button counts as in view only if its whole rectangle, in window coordinates, lies inside
    // the window; one cut off at the bottom edge fails.
    const auto okInView = [&] {
      QPushButton *ok = dialog->okButton();
      return ok->isVisible() && app.rect().contains(QRect(ok->mapTo(&app, QPoint(0, 0)), ok->size()));
    };
    QTRY_VERIFY(okInView());
    // A scroll bar's maximum is above 0 only when the text is taller than the space for it, so the
    // single line must not bring a scrollable area.
    QCOMPARE(dialog->body()->verticalScrollBar()->maximum() > 0, scrolls);
    // A window 500 high becomes 333 high (500 * 2 / 3 in whole numbers) while the dialog is open,
    // so the card has to be fitted again and not only when it is shown.
    app.resize(app.width(), app.height() * 2 / 3);
    QTRY_VERIFY(okInView());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(await(std::move(shown)), AppDialog::accepted);
  }

  void aNoticeIsRemovedOnceByWhicheverCloseComesFirst()
  {
    MyApp &app = openAtHome();
    // The close button first; the timer that fires later finds it gone.
    QPointer<SnackNotice> first = app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [] {});
    // A notice deletes itself when it is gone. The QPointer turns null at that moment, while the
    // spy keeps its count and can still be asked.
    QSignalSpy removedFirst(first.data(), &SnackNotice::removed);
    QVERIFY(first->geometry().top() < 0 || first->isVisible());
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    // Closing starts at once, but the notice lives on until it has slid out. In between it must
    // know that it is closing, or a second close would remove it twice.
    QVERIFY(first->isClosing());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(removedFirst.size(), 1);

    // A tap on the body opens the message page on top of the current route.
    QPointer<SnackNotice> second =
        app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [&app] { app.navigator().push(QStringLiteral("/msg")); });
    QSignalSpy removedSecond(second.data(), &SnackNotice::removed);
    // The tap runs its action immediately and also starts the closing, so the close() that follows
    // is already the second one.
    second->tap();
    second->close(); // a second close while sliding out does nothing more
    QCOMPARE(app.navigator().history(), QStringList({"/home", "/msg"}));
    QTRY_VERIFY(second.isNull());
    QCOMPARE(removedSecond.size(), 1);

    // Left alone, it leaves after its duration (30 s on the test clock).
    QPointer<SnackNotice> third = app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [] {});
    // On the test clock 30 s x 0.02 is 600 ms, well inside the 5 s allowed here.
    QTRY_VERIFY_WITH_TIMEOUT(third.isNull(), 5000);
  }

  void theUiHostNoticeOpensMessages()
  {
    MyApp &app = openAtHome();
    app.uiHost().notice(QStringLiteral("News"), QStringLiteral("Line one\nline two"));
    // The host hands nothing back for a notice, so it is looked up among the window's children.
    auto *notice = app.findChild<SnackNotice *>();
    QVERIFY(notice);
    QCOMPARE(notice->accessibleName(), QStringLiteral("News"));
    notice->tap();
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/msg"));
  }

  // A notice that comes while the window is hidden in the tray, or minimised, waits until it is
  // seen; the later of two waiting is the one shown.
  void aNoticeWaitsForTheWindowToBeSeen_data()
  {
    QTest::addColumn<bool>("inTray"); // else minimised
    QTest::newRow("hidden in the tray") << true;
    QTest::newRow("minimised") << false;
  }

  void aNoticeWaitsForTheWindowToBeSeen()
  {
    QFETCH(bool, inTray);
    MyApp &app = openAtHome(inTray ? Tray::Mode::always : Tray::Mode::never);
    if (inTray)
      app.hide();
    else
      app.showMinimized();
    // The window system may take a moment to report the minimised state, and a notice sent earlier
    // would find the window still in view.
    QTRY_VERIFY(!app.isVisible() || app.isMinimized());
    app.uiHost().notice(QStringLiteral("Older"), QStringLiteral("first"));
    app.uiHost().notice(QStringLiteral("News"), QStringLiteral("second"));
    // That nothing appears cannot be waited for, so some time has to pass in which a notice shown
    // too early would turn up.
    QTest::qWait(100);
    QVERIFY(!app.findChild<SnackNotice *>());
    app.showAndFocus();
    QTRY_VERIFY(app.findChild<SnackNotice *>());
    // One, not two: the older notice is dropped for the newer, not lined up behind it as toasts
    // are.
    QCOMPARE(app.findChildren<SnackNotice *>().size(), 1);
    QCOMPARE(app.findChild<SnackNotice *>()->accessibleName(), QStringLiteral("News"));
  }

  void settingsLanguageSheet()
  {
    MyApp &app = openAtHome();
    app.navigator().replace(QStringLiteral("/setting"));
    auto *settings = page<SettingPage>();
    QVERIFY(settings);
    QCOMPARE(settings->languageValue(), QStringLiteral("English"));

    // Cancel changes nothing.
    QTest::mouseClick(settings->languageRow(), Qt::LeftButton);
    auto *sheet = qobject_cast<ActionSheet *>(app.overlay().topLayer());
    QVERIFY(sheet);
    // Each language is listed under its own name whatever the current one is, so a reader who
    // landed in the wrong language can find the way out.
    QCOMPARE(sheet->actionButtons()[0]->text(), QStringLiteral("简体中文"));
    QCOMPARE(sheet->actionButtons()[1]->text(), QStringLiteral("English"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.overlay().topLayer());
    QCOMPARE(app.appState().localeLogic()->code(), QStringLiteral("en"));

    QTest::mouseClick(page<SettingPage>()->languageRow(), Qt::LeftButton);
    sheet = qobject_cast<ActionSheet *>(app.overlay().topLayer());
    QTest::mouseClick(sheet->actionButtons()[0], Qt::LeftButton);
    QTRY_COMPARE(app.appState().localeLogic()->code(), QStringLiteral("cn"));
    // A change of language builds the frame and the page again, so the settings pointer from above
    // is not used any more. For a moment there may be no such page, which the empty string covers.
    QTRY_COMPARE(page<SettingPage>() ? page<SettingPage>()->languageValue() : QString(), QStringLiteral("简体中文"));
    QCOMPARE(SpUtil::getString(QStringLiteral("app_locale")), QStringLiteral("cn"));
    // The rebuild keeps the user on the settings page and adds no entry to go back to.
    QCOMPARE(app.navigator().history(), QStringList{QStringLiteral("/setting")});
  }

  // The two switches under the rows: off at first; start at login writes the real autostart
  // entry (in the test's own configuration folder) and removes it, and reads it back when the
  // page opens; connect at start is kept in the profile. A press by pointer or key, a failure told.
  void settingsSwitches()
  {
    QTemporaryDir userHome; // a lookup that fell back on HOME must not reach the real one either
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(userHome.path()));
    // Runs also when a failed check leaves the function early, so later tests get the usual HOME
    // back. It is declared after the temporary folder and so runs before that folder is deleted.
    const auto restoreHome = qScopeGuard([&previousHome] { qputenv("HOME", previousHome); });
    const QString entry = LoginStart::location();
    // Checked before anything is written: if the path were outside the test's own folder, the
    // clicks below would change the login entry of whoever runs the tests.
    QVERIFY2(entry.startsWith(_home->home().configHome() + QLatin1Char('/')), qPrintable(entry));

    MyApp &app = openAtHome();
    app.navigator().replace(QStringLiteral("/setting"));
    SwitchRow *login = page<SettingPage>()->startAtLoginRow();
    SwitchRow *connectRow = page<SettingPage>()->connectAtStartRow();
    QVERIFY(login && connectRow);
    QCOMPARE(login->accessibleName(), QStringLiteral("Start at login"));
    QCOMPARE(login->accessibleDescription(), QStringLiteral("Open Velka when you log in"));
    QCOMPARE(connectRow->accessibleName(), QStringLiteral("Connect at start"));
    QVERIFY(!login->isOn());
    QVERIFY(!connectRow->isOn());
    QVERIFY(!QFile::exists(entry));

    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(login->isOn());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The newlines around it make this the entry's whole Exec line: the running program followed
    // by --hidden, so that a login does not open the window on screen.
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QStringLiteral(" --hidden\n")),
             qPrintable(text));
    QVERIFY(Global::data().startAtLogin);

    // Removed by hand: the page, opened again, reads it as off, and so does the profile.
    QVERIFY(QFile::remove(entry));
    // The entry is read when the page opens, so the page has to be left and opened anew. The row
    // is then fetched again, since the old one went with the old page.
    app.navigator().replace(QStringLiteral("/about"));
    app.navigator().replace(QStringLiteral("/setting"));
    login = page<SettingPage>()->startAtLoginRow();
    QVERIFY(!login->isOn());
    QVERIFY(!Global::data().startAtLogin);

    // By key, on and off again: the entry comes and goes.
    login->setFocus();
    // Space switches on and Return switches off, so both keys are shown to work on a switch
    // without two more presses.
    QTest::keyClick(login, Qt::Key_Space);
    QVERIFY(login->isOn());
    QVERIFY(QFile::exists(entry));
    QTest::keyClick(login, Qt::Key_Return);
    QVERIFY(!login->isOn());
    QVERIFY(!QFile::exists(entry));

    connectRow = page<SettingPage>()->connectAtStartRow();
    QTest::mouseClick(connectRow, Qt::LeftButton);
    QVERIFY(connectRow->isOn());
    QVERIFY(app.appState().launchLogic()->connectAtStart());
    // Preferences are written in the background. Reading the file before the write has finished
    // could find the old contents.
    SpUtil::flush().waitForFinished();
    QFile preferences(_home->home().preferencesPath());
    QVERIFY(preferences.open(QIODevice::ReadOnly));
    // The backslashes are really in the file: the profile is stored as JSON text inside a string
    // of the preferences' own JSON, so its quotes are escaped.
    QVERIFY(preferences.readAll().contains(R"(\"connectAtStart\":true)"));

    // The entry cannot be written (a file stands where its folder belongs): the switch stays off
    // and a toast says so.
    QVERIFY(QDir(QFileInfo(entry).absolutePath()).removeRecursively());
    // A plain file with the folder's name makes it impossible to create the folder, and so the
    // entry, without touching permissions, which would not stop a test run as root.
    QFile blocker(QFileInfo(entry).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList toasts;
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [&toasts](const QString &shown) { toasts << shown; });
    QTest::mouseClick(login, Qt::LeftButton);
    // The switch shows what is true of the entry and not what was asked for, so after a failed
    // write it is off.
    QVERIFY(!login->isOn());
    // The whole list is compared: one press gives one message, not one for each attempt.
    QTRY_COMPARE(toasts, QStringList{S::current().startAtLoginFailed()});
    QVERIFY(QFile::remove(blocker.fileName()));
  }

  void settingsBackupDialog_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("refused"); // the dialog says why and gives the text back
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed") << "  https://backup.example.org  " << true << false << "https://backup.example.org";
    QTest::newRow("spaces only clear it") << "   " << true << false << "";
    QTest::newRow("cancel keeps it") << "https://other.example.org" << false << false << "https://kept.example.org";
    QTest::newRow("plain http refused") << "http://backup.example.org" << true << true << "https://kept.example.org";
    QTest::newRow("no scheme refused") << "backup.example.org" << true << true << "https://kept.example.org";
    // Plain http is accepted for the machine itself, where the traffic does not cross a network;
    // the same scheme with another host is refused two rows up.
    QTest::newRow("plain http to loopback taken") << "http://127.0.0.1:8443" << true << false << "http://127.0.0.1:8443";
  }

  void settingsBackupDialog()
  {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    MyApp &app = openAtHome();
    BaseUrlCheck *baseUrl = app.appState().baseUrlCheck();
    app.navigator().replace(QStringLiteral("/setting"));
    QCOMPARE(page<SettingPage>()->backupValue(), S::current().enterIp()); // the hint while empty
    // An address is stored first so that each row has something to lose: cancelling and refusing
    // have to keep it, and typing only spaces has to clear it.
    QVERIFY(baseUrl->setBackUpDomain(QStringLiteral("https://kept.example.org")));
    QTRY_COMPARE(baseUrl->backUpDomain(), QStringLiteral("https://kept.example.org"));
    QCOMPARE(page<SettingPage>()->backupValue(), QStringLiteral("https://kept.example.org"));

    QTest::mouseClick(page<SettingPage>()->backupRow(), Qt::LeftButton);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("https://kept.example.org")); // pre-filled
    QCOMPARE(dialog->field()->placeholderText(), S::current().ip());
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Normal);
    dialog->field()->setText(typed);
    QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
    if (refused) {
      // Both dialogs are of the same class, and the one giving the reason is told apart by having
      // no input field. Waiting for that avoids taking the first dialog, still on its way out, for
      // the second.
      QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()) && !qobject_cast<AppDialog *>(app.overlay().topLayer())->field());
      auto *why = qobject_cast<AppDialog *>(app.overlay().topLayer());
      QStringList texts;
      for (auto *label : why->findChildren<QLabel *>())
        texts << label->text();
      QVERIFY2(texts.contains(S::current().backupNeedsHttps()), qPrintable(texts.join(QStringLiteral(" | "))));
      QTest::mouseClick(why->okButton(), Qt::LeftButton);
      // The typed text comes back to be mended; cancelling keeps the stored address.
      QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()) && qobject_cast<AppDialog *>(app.overlay().topLayer())->field());
      auto *again = qobject_cast<AppDialog *>(app.overlay().topLayer());
      // The text comes back exactly as typed, so a small slip can be mended without entering the
      // address again.
      QCOMPARE(again->field()->text(), typed);
      QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
      QTRY_VERIFY(!app.overlay().topLayer());
    }
    QTRY_COMPARE(baseUrl->backUpDomain(), stored);
    // With nothing stored the row goes back to its hint; an empty row would look broken.
    QTRY_COMPARE(page<SettingPage>()->backupValue(), stored.isEmpty() ? S::current().enterIp() : stored);
  }

  void aboutVersionLine_data()
  {
    QTest::addColumn<QString>("name");
    // A code of -1 stands for no code at all: the test turns negative numbers into an absent value
    // before the call.
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("name and code") << "1.2.3" << qint64(45) << "v1.2.3 (45)";
    QTest::newRow("no code") << "1.2.3" << qint64(-1) << "v1.2.3";
  }

  void aboutVersionLine()
  {
    QFETCH(QString, name);
    QFETCH(qint64, code);
    QFETCH(QString, line);
    QCOMPARE(AboutPage::versionText(name, code < 0 ? std::nullopt : std::optional<qint64>(code)), line);
  }

  void aboutUpdateCheckAndLinks()
  {
    MyApp &app = openAtHome();
    app.navigator().replace(QStringLiteral("/about"));
    auto *about = page<AboutPage>();
    QVERIFY(about);
    // The version comes from the device record filled in during the start, so the line shown is
    // compared with the same values that the service was told.
    const DeviceResp &device = Global::data().userDevice;
    QCOMPARE(about->versionLine(), AboutPage::versionText(*device.appVersionName, device.appVersionCode));

    // Toasts last 40 ms on the tests' clock: what was shown is caught as it is shown.
    QSignalSpy shown(app.overlay().toasts(), &ToastQueue::shown);
    QTest::mouseClick(about->updateCard(), Qt::LeftButton);
    // The mask is up before the answer can have arrived, which keeps a second press from starting
    // another check.
    QVERIFY(app.overlay().loading()->isOpen()); // while the service is asked
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().first().toString(), S::current().latest());
    QVERIFY(!app.overlay().loading()->isOpen());

    // The simulator's next answer offers an update that is not forced, so the dialog has a cancel
    // button and can be left without updating.
    _sim->setUpdate(true, false, QStringLiteral("Faster connections."));
    QTest::mouseClick(about->updateCard(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QCOMPARE(dialog->okButton()->text(), S::current().updateNow());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.overlay().topLayer());
  }

  void everyPressableControlHasAName()
  {
    MyApp &app = openAtHome();
    for (const QString &route : {QStringLiteral("/home"), QStringLiteral("/setting"), QStringLiteral("/about")}) {
      app.navigator().resetTo(route);
      // Found by base class, so a button showing only an icon is included. Such a button has no
      // text for a screen reader to fall back on and needs both a name and a place in the Tab
      // order.
      for (QAbstractButton *button : frame()->findChildren<QAbstractButton *>()) {
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(route + QLatin1Char(' ') + button->objectName()));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
      }
      for (SectionCard *card : frame()->findChildren<SectionCard *>()) {
        // A card that cannot take the focus only groups its contents and needs no name; one that
        // Tab reaches is a control and does.
        if (card->focusPolicy() & Qt::TabFocus) QVERIFY(!card->accessibleName().isEmpty());
      }
    }
    // Tab walks the frame in reading order: the top bar, the user card, the menu.
    auto nextTabStop = [](QWidget *from) {
      // The focus chain is a ring that also holds widgets Tab passes over. The search skips those
      // without a Tab policy and those not shown, and stops when it is back at its start, so it
      // ends even if there is no other stop.
      QWidget *next = from->nextInFocusChain();
      while (next != from && !(next->focusPolicy() & Qt::TabFocus && next->isVisibleTo(from->window())))
        next = next->nextInFocusChain();
      return next;
    };
    WindowButtons *buttons = frame()->topBar()->windowButtons();
    QCOMPARE(nextTabStop(frame()->topBar()->supportButton()), buttons->minimiseButton());
    QCOMPARE(nextTabStop(buttons->closeButton()), frame()->userCard());
    // The copy chip lies inside the user card and is its last stop, so the menu has to follow it
    // and not the card itself.
    QCOMPARE(nextTabStop(frame()->userCard()->copyChip()), frame()->menuItems().first());
    QCOMPARE(nextTabStop(frame()->menuItems()[0]), frame()->menuItems()[1]);
  }

  // The figures of the traffic line: three figures at most, in units of 1024, hours past a day.
  void trafficFigures_data()
  {
    // One number serves for both columns: as bytes for the rate and as milliseconds for the
    // duration.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("duration"); // the value as milliseconds
    QTest::newRow("nothing") << qint64(0) << "0 B/s"
                             << "00:00:00";
    QTest::newRow("bytes") << qint64(820) << "820 B/s"
                           << "00:00:00";
    // 12800 / 1024 is 12.5, so one decimal is shown. As a duration it is 12.8 s, and the part of a
    // second is dropped, not rounded up.
    QTest::newRow("kilobytes with a decimal") << qint64(12800) << "12.5 KB/s"
                                              << "00:00:12";
    QTest::newRow("a hundred and more: whole") << qint64(150 * 1024) << "150 KB/s"
                                               << "00:02:33";
    // 1258291 / 1048576 is just under 1.2 and is rounded to one decimal; 1258 whole seconds are 20
    // minutes and 58 seconds.
    QTest::newRow("megabytes") << qint64(1258291) << "1.2 MB/s"
                               << "00:20:58";
    // 360061000 ms is 100 hours, 1 minute and 1 second, and the hours run on instead of turning
    // into days. As bytes it is about 343.4 MB, shown whole because it is above a hundred.
    QTest::newRow("past a day") << qint64(100LL * 3600 * 1000 + 61000) << "343 MB/s"
                                << "100:01:01";
  }

  void trafficFigures()
  {
    QFETCH(qint64, value);
    QFETCH(QString, rate);
    QFETCH(QString, duration);
    QCOMPARE(TrafficLine::rate(value), rate);
    // A size reads exactly like the rate of the same value without its "/s", so one column checks
    // both functions.
    QCOMPARE(TrafficLine::size(value), QString(rate).remove(QStringLiteral("/s")));
    QCOMPARE(TrafficLine::duration(value), duration);
  }

  // What a tap on the connect area does, and how the area looks, per state.
  void connectAreaPerState_data()
  {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QString>("picture");
    using A = NodeLogic::PressAction;
    // The states at rest start a connection whatever the delay says, and their rings take 10 s for
    // a turn.
    QTest::newRow("none starts") << int(CoreStatus::none) << 3 << int(A::connect) << 10000 << "icon_connect";
    QTest::newRow("disconnected starts") << int(CoreStatus::disconnected) << 3 << int(A::connect) << 10000 << "icon_connect";
    QTest::newRow("connect error starts") << int(CoreStatus::connectError) << 0 << int(A::connect) << 10000 << "icon_connect";
    // While connecting or switching, a tap is ignored until the delay has run down to 0, and from
    // then on it stops the attempt. The rings turn faster, in 3 s, while a change is under way.
    QTest::newRow("connecting, 3 left: nothing") << int(CoreStatus::connecting) << 3 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("connecting, 1 left: nothing") << int(CoreStatus::connecting) << 1 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("connecting, 0 left: stops") << int(CoreStatus::connecting) << 0 << int(A::stop) << 3000 << "icon_connect";
    // Only this state swaps the picture, though its rings turn as slowly as at rest. Stopping does
    // not wait for the delay here, nor in disconnecting and reconnecting.
    QTest::newRow("connected stops") << int(CoreStatus::connected) << 3 << int(A::stop) << 10000 << "icon_disconnected";
    QTest::newRow("disconnecting stops") << int(CoreStatus::disconnecting) << 3 << int(A::stop) << 3000 << "icon_connect";
    QTest::newRow("switching, 2 left: nothing") << int(CoreStatus::switching) << 2 << int(A::none) << 3000 << "icon_connect";
    QTest::newRow("switching, 0 left: stops") << int(CoreStatus::switching) << 0 << int(A::stop) << 3000 << "icon_connect";
    QTest::newRow("a pending reconnect stops") << int(CoreStatus::reconnecting) << 3 << int(A::stop) << 3000 << "icon_connect";
  }

  void connectAreaPerState()
  {
    QFETCH(int, status);
    QFETCH(int, delay);
    QFETCH(int, action);
    QFETCH(int, periodMs);
    QFETCH(QString, picture);
    // The three rules are plain functions of the state, so they are checked without a window or a
    // connection.
    QCOMPARE(int(NodeLogic::pressAction(CoreStatus(status), delay)), action);
    QCOMPARE(HomePage::ringPeriodMs(CoreStatus(status)), periodMs);
    QCOMPARE(HomePage::statePicture(CoreStatus(status)), picture);
  }

  // Taps on the centre picture: the count shows from the third, the fifth opens the log
  // viewer; more than 3 whole seconds since the last tap start the count again.
  void hiddenGesture_data()
  {
    QTest::addColumn<QList<qint64>>("times");
    // A 0 means that the tap shows nothing, as the first two of a count do. The third shows that 2
    // are left, the fourth 1.
    QTest::addColumn<QList<int>>("remaining"); // per tap; -1: the viewer opens
    QTest::newRow("five quick taps") << QList<qint64>{0, 1000, 2000, 3000, 4000} << QList<int>{0, 0, 2, 1, -1};
    // A gap of 3900 ms is 3 whole seconds, which is not more than 3, so the third tap still counts
    // as the third.
    QTest::newRow("3.9 s keeps the count") << QList<qint64>{0, 3900, 7800} << QList<int>{0, 0, 2};
    // From 1000 to 5000 are 4 whole seconds, so the third tap counts as a first one again and the
    // fourth as a second; neither shows anything.
    QTest::newRow("4 s starts again") << QList<qint64>{0, 1000, 5000, 6000} << QList<int>{0, 0, 0, 0};
    QTest::newRow("after opening, the count starts again") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7} << QList<int>{0, 0, 2, 1, -1, 0, 0, 2};
  }

  void hiddenGesture()
  {
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, remaining);
    // One counter per row, because it carries the number of taps and the time of the last from
    // call to call.
    TapCounter counter;
    QList<int> seen;
    for (qint64 t : times) {
      const TapCounter::Result r = counter.tap(t);
      seen << (r.open ? -1 : r.remaining);
    }
    QCOMPARE(seen, remaining);
  }

  // The gesture on the page itself, with a clock the test moves: toasts, then the log viewer.
  void hiddenGestureOpensTheLogViewer()
  {
    MyApp &app = openAtHome();
    qint64 now = 0;
    // A second home page, outside the window and without a parent, so that it can be given its own
    // clock; it is deleted by hand at the end. It works on the window's state, which is why its
    // toasts and its navigation show up in the window.
    auto *home = new HomePage(app.appState(), [&now] { return now; });
    home->resize(400, 400);
    QList<QString> toasts;
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [&](const QString &text) { toasts << text; });
    // The taps come at 0, 1000, 2000, 3000 and 4000 ms on the page's clock, as in the first row of
    // the counter's test, without a real wait.
    for (int i = 0; i < 5; ++i, now += 1000)
      Q_EMIT home->rings()->centreTapped();
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/logViewer"));
    QTRY_VERIFY(toasts.contains(S::current().enterDebug()));
    // The third tap's message. Toasts are shown one after another, so it has come before the one
    // for opening the viewer that was waited for above.
    QVERIFY(toasts.contains(S::current().tapMoreToLogs(2)));
    delete home;
  }

  // The rings turn only while someone can see them, and go on from where they were.
  void ringsStopWhileNobodySeesThem()
  {
    MyApp &app = openAtHome();
    auto *home = page<HomePage>();
    QVERIFY(home);
    ConnectRings *rings = home->rings();
    QTRY_VERIFY(rings->isTurning());
    // The rings have to have moved before they are stopped, or a phase reset to 0 could not be
    // told from one that was kept.
    QTRY_VERIFY(rings->phase() > 0);
    app.hide();
    QVERIFY(!rings->isTurning());
    const qreal stopped = rings->phase();
    // Long enough for running rings to move on visibly, so an unchanged phase means that they
    // really stand still.
    QTest::qWait(100);
    QCOMPARE(rings->phase(), stopped);
    app.showAndFocus();
    QTRY_VERIFY(rings->isTurning());
    app.showMinimized();
    QTRY_VERIFY(!rings->isTurning());
    app.showNormal();
    QTRY_VERIFY(rings->isTurning());
    // The home page stays in the history under the new page. It still exists, but it is covered,
    // so its rings must not go on using the processor.
    app.navigator().push(QStringLiteral("/location"));
    QTRY_VERIFY(!rings->isTurning());
  }

  // The connect area, turned some way, is the brand gradient and the rings' tracks (the same at
  // every angle), then rings 1 to 3 turned by the phase and ring 4 by twice it, about the area's
  // centre (between two pixels on an odd width).
  void ringsLookAsTheirPicturesTurned()
  {
    ConnectRings rings;
    // Both sides are odd, which puts the centre at (217.5, 202.5); an area placed by whole-number
    // halves would be off by half a pixel.
    rings.resize(435, 405);
    rings.setLook(QString(), QString()); // no centre picture, no label: only the rings
    rings.show();
    // At least a hundredth of a turn, 3.6 degrees, so that pictures drawn without turning would be
    // noticed.
    QTRY_VERIFY(rings.phase() > 0.01);
    rings.hide(); // the phase stands still from here
    const qreal phase = rings.phase();
    QImage made(rings.size(), QImage::Format_ARGB32_Premultiplied);
    // Without flags neither a window background nor child widgets are drawn, so the image holds
    // only what the rings paint themselves.
    rings.render(&made, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage beneath(rings.size(), QImage::Format_ARGB32_Premultiplied);
    // The rings take a share of the shorter side, here 405, cut to a whole number. It has to be
    // worked out as the widget does it, or each ring would be compared with one of another size.
    const int side = int(std::min(rings.width(), rings.height()) * AppStyle::home().ringShare);
    {
      // The inner block ends the painter before the image is read for the comparison.
      QPainter painter(&beneath);
      painter.fillRect(beneath.rect(), AppStyle::brandGradient(beneath.rect(), Qt::Vertical));
      painter.setRenderHint(QPainter::Antialiasing);
      const QRectF square(rings.width() / 2.0 - side / 2.0, rings.height() / 2.0 - side / 2.0, side, side);
      QSvgRenderer(SvgIcon::path(QStringLiteral("rings_track"))).render(&painter, square);
    }
    // Pixel ratio 1 and no tint: one picture pixel for each pixel of the image, with the ink's own
    // opacity as its coverage.
    const auto ring = [side](const char *name, qreal speed) {
      return std::pair{SvgIcon::pixmap(QLatin1String(name), QSize(side, side), QColor(), 1.0).toImage(), speed};
    };
    const QImage expected = turnedExactly(beneath, QPointF(rings.width() / 2.0, rings.height() / 2.0),
                                          {ring("a1", 1), ring("a2", 1), ring("a3", 1), ring("a4", 2)}, phase);
    // Weights to 1/256 and each blend's rounding.
    const auto [apart, where] = mostApart(made, expected);
    QVERIFY2(apart <= 2,
             qPrintable(QStringLiteral("%1 levels apart at (%2, %3), phase %4").arg(apart).arg(where.x()).arg(where.y()).arg(phase)));
  }

  // The rings' frames, made by hand, are the pictures turned and sampled exactly, at any angle,
  // about a centre on a pixel or between two, each layer at its own speed; they stay close to a
  // painter turning the pictures with smooth pixmap transformation; and ink is never left
  // outside the band a frame writes.
  void turnedArtLooksAsAPainterDrawsIt_data()
  {
    QTest::addColumn<QList<QImage>>("pictures");
    QTest::addColumn<QList<qreal>>("speeds");
    const auto art = [](const QString &name, int side) { return SvgIcon::pixmap(name, QSize(side, side), QColor(), 1.0).toImage(); };
    for (const QString &name : {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")}) {
      // An odd and an even side, so that the middle of the picture falls once on a pixel and once
      // between two.
      for (int side : {97, 320})
        QTest::addRow("%s at %d", qPrintable(name), side) << QList<QImage>{art(name, side)} << QList<qreal>{1.0};
    }
    QTest::newRow("rings 1 to 3, and 4 at twice the speed")
        << QList<QImage>{art(QStringLiteral("a1"), 200), art(QStringLiteral("a4"), 200)} << QList<qreal>{1.0, 2.0};
    // The same picture runs over itself in opposite directions at different speeds, so both layers
    // put ink on the same pixels and the blending of one over the other is tested.
    QTest::newRow("two layers over the same radii")
        << QList<QImage>{art(QStringLiteral("a3"), 150), art(QStringLiteral("a3"), 150)} << QList<qreal>{1.0, -1.5};
    QImage corner(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before the corner is painted.
    corner.fill(Qt::transparent);
    {
      QPainter painter(&corner);
      // In a square of 64 the corner is about 45 pixels from the centre and the middle of a side
      // only 32. A band measured by half the side would cut this ink off.
      painter.fillRect(QRect(0, 0, 2, 2), Qt::white); // the farthest a square picture reaches
    }
    QTest::newRow("ink in a corner") << QList<QImage>{corner} << QList<qreal>{1.0};
    QImage full(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Half opaque all over, so that every covered pixel has to be mixed with what lies beneath;
    // copying the ink or leaving it out would both show.
    full.fill(QColor(255, 255, 255, 128));
    QTest::newRow("a full square, half opaque") << QList<QImage>{full} << QList<qreal>{1.0};
  }

  void turnedArtLooksAsAPainterDrawsIt()
  {
    QFETCH(QList<QImage>, pictures);
    QFETCH(QList<qreal>, speeds);
    int side = 0;
    QList<TurningArt::Layer> layers;
    QList<std::pair<QImage, qreal>> exactLayers;
    for (int i = 0; i < pictures.size(); ++i) {
      // A picture that could not be loaded would turn into blank frames matching each other, so it
      // has to fail here.
      QVERIFY(!pictures[i].isNull());
      side = std::max(side, pictures[i].width());
      layers << TurningArt::Layer{pictures[i], speeds[i]};
      exactLayers << std::pair{pictures[i], speeds[i]};
    }
    // What lies beneath changes from pixel to pixel, so that a pixel taken from the wrong place shows.
    QImage beneath(int(side * 1.3) + 3, int(side * 1.2) + 4, QImage::Format_RGB32);
    {
      // Beneath is about 1.3 by 1.2 times the picture's side, while a corner reaches 0.71 sides
      // from the centre, so a turned corner can run off the image. For a side of 64 it is 86 x 80:
      // the centre is 40 from the top and the corner goes 45 up at 45 degrees. Frames have to be
      // clipped there.
      QPainter painter(&beneath);
      QLinearGradient gradient(0, 0, beneath.width(), beneath.height());
      gradient.setColorAt(0, QColor(0x20, 0x40, 0xc0));
      gradient.setColorAt(1, QColor(0xc0, 0x30, 0x60));
      painter.fillRect(beneath.rect(), gradient);
    }
    // For an image of 86 x 80 the centres are (43, 40), between two pixels in both directions, and
    // (43.5, 40), in the middle of a pixel across.
    for (const QPointF centre :
         {QPointF(beneath.width() / 2.0, beneath.height() / 2.0), QPointF(beneath.width() / 2 + 0.5, beneath.height() / 2)}) {
      // One object makes the frames for all the angles in turn, so ink left over from the angle
      // before would show up as a difference.
      TurningArt art(beneath, centre, layers);
      // Asked for once, before a frame is made: the band has to hold the ink of every angle, not
      // just the current one.
      const QRegion band = art.band();
      // Not 0: unturned, a painter puts a picture on whole pixels, where the art is drawn at
      // the exact place it stands at any other angle.
      for (qreal degrees : {0.5, 7.5, 45.0, 90.0, 133.0, 181.0, 271.3}) {
        QImage painted = beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
          QPainter painter(&painted);
          painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
          for (const TurningArt::Layer &layer : layers) {
            // Saved and restored around each layer, or the second layer would be turned by the
            // first one's angle on top of its own.
            painter.save();
            // The origin moves to the centre before the turn, and the picture is then drawn from
            // minus half its size, which makes it turn about its own middle.
            painter.translate(centre);
            painter.rotate(degrees * layer.speed);
            painter.drawImage(QPointF(-layer.picture.width() / 2.0, -layer.picture.height() / 2.0), layer.picture);
            painter.restore();
          }
        }
        // The art and the exact version count in turns and the painter in degrees: 90 degrees are
        // 0.25 turns.
        const QImage exact = turnedExactly(beneath, centre, exactLayers, degrees / 360.0);
        const QImage made = art.frame(degrees / 360.0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Compared first, since the pixel loops below read all the images at the same coordinates.
        QCOMPARE(made.size(), exact.size());
        const auto how = [&](QPoint where) {
          return QStringLiteral("at (%1, %2), turned %3 degrees about (%4, %5)")
              .arg(where.x())
              .arg(where.y())
              .arg(degrees)
              .arg(centre.x())
              .arg(centre.y());
        };
        for (int y = 0; y < made.height(); ++y) {
          for (int x = 0; x < made.width(); ++x) {
            // A pixel that differs from what lies beneath has ink on it. It is enough that either
            // the painter or the exact version puts ink there for the band to have to contain it.
            const QRgb under = beneath.pixel(x, y);
            if ((painted.pixel(x, y) != under || exact.pixel(x, y) != under) && !band.contains(QPoint(x, y)))
              QFAIL(qPrintable(QStringLiteral("ink outside the band ") + how(QPoint(x, y))));
          }
        }
        // Weights to 1/256 and the blend's rounding.
        const auto [apart, where] = mostApart(made, exact);
        QVERIFY2(apart <= 2, qPrintable(QStringLiteral("%1 levels from the exact turn ").arg(apart) + how(where)));
        // A painter steps a sample's position by 1/16 of a pixel on each axis: where ink goes from
        // none to full within a pixel, up to 2 x 255 / 16 levels from the exact turn.
        const auto [fromPainter, at] = mostApart(made, painted);
        // 2 x 255 / 16 is 31.9, hence 32. The limit is this wide because of the painter's coarser
        // steps; the narrow limit above is the one that guards the art itself.
        QVERIFY2(fromPainter <= 32, qPrintable(QStringLiteral("%1 levels from a painter's ").arg(fromPainter) + how(at)));
      }
    }
    // Art made from nothing says so and has an empty band, so there is nothing to repaint for it.
    QVERIFY(TurningArt().isNull());
    QVERIFY(TurningArt().band().isEmpty());
  }

  // By group sort, then node sort (absent: 0), ties in list order; a node's group by its name.
  void nodeOrder()
  {
    auto node = [](const QString &name, std::optional<qint64> sort, const QString &group) {
      NodeData n;
      n.name = name;
      n.sort = sort;
      n.groupName = group;
      return n;
    };
    GroupData europe;
    europe.name = QStringLiteral("Europe");
    europe.sort = 2;
    // "de" has no sort and counts as 0, so it comes before the two with 5. Those two are equal and
    // have to keep the order they have here, which takes a stable sort.
    europe.nodeList = QList<NodeData>{node("fr", 5, "Europe"), node("de", std::nullopt, "Europe"), node("gb", 5, "Europe")};
    GroupData asia;
    asia.name = QStringLiteral("Asia");
    asia.sort = 1;
    asia.nodeList = QList<NodeData>{node("jp", 3, "Asia")};
    GroupData unnamed; // no name and no sort: sorts as 0, its nodes name no group
    unnamed.nodeList = QList<NodeData>{node("us", 4, ""), node("auto", -1, "")};
    QStringList names;
    // The groups are handed over in the order 2, 1, none, so returning them as they came would
    // fail.
    for (const NodeData &n : LocationPage::orderedNodes({europe, asia, unnamed}))
      names << *n.name;
    // "" (sort 0): auto (-1), us (4); Asia (1): jp; Europe (2): de (0), fr (5), gb (5).
    QCOMPARE(names, (QStringList{"auto", "us", "jp", "de", "fr", "gb"}));
  }

  void flagChoice_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("source");
    QTest::newRow("a country") << "jp"
                               << "flags/jp.svg";
    QTest::newRow("upper case") << "DE"
                                << "flags/de.svg";
    QTest::newRow("uk is gb") << "uk"
                              << "flags/gb.svg";
    QTest::newRow("auto") << "auto"
                          << "icon_auto";
    // Two letters that look like a country code but have no picture: the file has to exist, the
    // form of the key alone is not enough.
    QTest::newRow("no flag for it") << "qq"
                                    << "icon_globe";
    QTest::newRow("empty") << ""
                           << "icon_globe";
    // The key becomes part of a file name, so one that is not a country code must not get that
    // far.
    QTest::newRow("not a code") << "../../x"
                                << "icon_globe";
  }

  void flagChoice()
  {
    QFETCH(QString, key);
    QFETCH(QString, source);
    const QString found = FlagIcon::source(key);
    // A flag comes back as a full path to a file that exists, while the other pictures come back
    // as the bare name of an icon; hence two ways to compare.
    if (source.startsWith(QLatin1String("flags/"))) {
      QVERIFY2(found.endsWith(QLatin1Char('/') + source) && QFile::exists(found), qPrintable(found));
    } else {
      QCOMPARE(found, source);
    }
  }

  // Icons and flags are drawn once and then shared; every argument still reaches the picture,
  // so a request that differs in one of them is drawn anew, and a picture too large to keep is
  // drawn each time.
  void artworkIsDrawnOncePerRequest_data()
  {
    using Draw = std::function<QPixmap()>;
    // The columns hold functions and not pictures, so that the drawing happens inside the test,
    // after the cache has been emptied.
    QTest::addColumn<Draw>("first");
    QTest::addColumn<Draw>("other");
    const QColor blue(0x2f, 0x6b, 0xff);
    // Captured by value, because the arguments are gone by the time the test calls the function.
    const auto icon = [](QString name, QSize size, QColor tint, qreal ratio) {
      return Draw([=] { return SvgIcon::pixmap(name, size, tint, ratio); });
    };
    const auto flag = [](QString key, int side) { return Draw([=] { return FlagIcon::pixmap(key, side); }); };
    const QSize check(22, 22);
    QTest::newRow("icon name") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_no", check, blue, 1);
    QTest::newRow("icon size") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", QSize(24, 24), blue, 1);
    QTest::newRow("icon tint") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, QColor(Qt::red), 1);
    QTest::newRow("tint against none") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, QColor(), 1);
    // The same colour at half opacity. A cache key built from red, green and blue alone would hand
    // out the opaque picture here.
    QTest::newRow("tint opacity") << icon("icon_check_yes", check, blue, 1)
                                  << icon("icon_check_yes", check, QColor(0x2f, 0x6b, 0xff, 0x80), 1);
    QTest::newRow("pixel ratio") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, blue, 2);
    QTest::newRow("flag country") << flag("jp", 36) << flag("de", 36);
    QTest::newRow("flag size") << flag("jp", 36) << flag("jp", 40);
    // "qq" has no flag and is drawn as the globe, which must not be mistaken for the flag kept at
    // the same size.
    QTest::newRow("flag without a file") << flag("jp", 36) << flag("qq", 36);
  }

  void artworkIsDrawnOncePerRequest()
  {
    QFETCH(std::function<QPixmap()>, first);
    QFETCH(std::function<QPixmap()>, other);
    // Pictures kept from earlier tests would hide whether the first request draws and the second
    // one shares.
    QPixmapCache::clear();
    const QPixmap a = first();
    const QPixmap b = other();
    QVERIFY(!a.isNull() && !b.isNull());
    QCOMPARE(first().cacheKey(), a.cacheKey()); // drawn once
    QVERIFY(a.cacheKey() != b.cacheKey());
    // Different keys only show that two pictures were made. Different pixels show that the changed
    // argument reached the drawing as well.
    QVERIFY(a.toImage() != b.toImage());
    QPixmapCache::clear();
    QCOMPARE(first().toImage(), a.toImage()); // the kept picture is the one drawn
    // Twice as many pixels as the most that is kept, so two requests in a row give two separate
    // pictures.
    const QSize large(SvgIcon::kMostCachedPixels, 2);
    QVERIFY(SvgIcon::pixmap(QStringLiteral("a1"), large).cacheKey() != SvgIcon::pixmap(QStringLiteral("a1"), large).cacheKey());
  }

  // Global mode is for Black Gold (level 3); leaving it is always allowed. Picking a country is
  // for Black Gold; the automatic node is for everyone.
  void modeAndNodeRulesPerLevel_data()
  {
    QTest::addColumn<qint64>("level");
    QTest::addColumn<bool>("global");
    QTest::addColumn<bool>("modeChanges");
    QTest::addColumn<bool>("countryAllowed");
    QTest::newRow("Gold, smart") << qint64(2) << false << false << false;
    // A global mode stored earlier stays in force for a user of a lower level, so the switch has
    // to let that user go back to smart.
    QTest::newRow("Gold, stored global") << qint64(2) << true << true << false;
    QTest::newRow("Black Gold, smart") << qint64(3) << false << true << true;
    QTest::newRow("Black Gold, global") << qint64(3) << true << true << true;
  }

  void modeAndNodeRulesPerLevel()
  {
    QFETCH(qint64, level);
    QFETCH(bool, global);
    QFETCH(bool, modeChanges);
    QFETCH(bool, countryAllowed);
    MyApp &app = openAtHome();
    NodeLogic *node = app.appState().nodeLogic();
    // The locations come from the service after the start, and without them there is no country to
    // press further down.
    QTRY_VERIFY(!node->groupList().isEmpty());
    // The level and the mode are set before the page opens, so it is built for them from the
    // beginning.
    UserResp user = app.appState().userLogic()->userInfo();
    user.level = level;
    app.appState().userLogic()->setUserInfo(user);
    node->setIsGlobal(global);
    app.navigator().push(QStringLiteral("/location"));
    auto *locations = page<LocationPage>();
    QVERIFY(locations);
    // The switch is on for the smart mode, the opposite of the global flag. Starting from smart it
    // is on, and a press that is allowed makes the mode global and turns it off.
    QCOMPARE(locations->modeSwitch()->isOn(), !global);

    QTest::mouseClick(locations->modeSwitch(), Qt::LeftButton);
    if (modeChanges) {
      QCOMPARE(node->isGlobal(), !global);
      QCOMPARE(locations->modeSwitch()->isOn(), global);
      QVERIFY(!app.overlay().topLayer());
    } else {
      // Refused: the mode stays as it was and the dialog offers the upgrade instead. Accepting
      // leads to the plans, and the test ends there because the location page is no longer on top.
      QCOMPARE(node->isGlobal(), global);
      QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
      auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
      QCOMPARE(dialog->okButton()->text(), S::current().upgradeSvip());
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/vip"));
      return;
    }

    // A country: with id above 0.
    NodeTile *country = nullptr;
    // The tiles stand in the order this function gives, so the index of a node is also the index
    // of its tile. value() returns null if there is no such tile, which the check below catches.
    const QList<NodeData> ordered = LocationPage::orderedNodes(node->groupList());
    for (int i = 0; i < ordered.size(); ++i) {
      if (ordered[i].id.value_or(0) > 0) {
        country = locations->tiles().value(i);
        break;
      }
    }
    QVERIFY(country);
    if (countryAllowed) return; // picking connects: the connect road has tests of its own
    QTest::mouseClick(country, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    const auto labels = dialog->findChildren<QLabel *>();
    // The text is looked for among all the labels, as it need not be the first; it is what tells
    // this dialog from the one about the mode.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == S::current().locationSvipOnly(); }));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.overlay().topLayer());
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/location"));
  }

  // The tiles stay through what changes neither the locations nor the selection (a fresh list
  // that is the same, the mode), so that the focus and a reader's place in them survive; a new
  // selection redraws them.
  void locationTilesRedrawOnlyForTheirOwnNews()
  {
    MyApp &app = openAtHome();
    NodeLogic *node = app.appState().nodeLogic();
    QTRY_VERIFY(!node->groupList().isEmpty());
    app.navigator().push(QStringLiteral("/location"));
    auto *locations = page<LocationPage>();
    QVERIFY(locations);
    QTRY_VERIFY(locations->tiles().size() > 1);
    // Turns null when the tile is deleted, which is how the test notices a redraw.
    QPointer<NodeTile> first = locations->tiles().first();
    const int asked = _sim->requestCount(QStringLiteral("/v2/vpn/group/list"));
    node->getGroupList();
    // The raised count shows that the list was asked for again, and no pending requests then show
    // that the answer is in. Checking the tiles before that would prove nothing.
    QTRY_VERIFY(_sim->requestCount(QStringLiteral("/v2/vpn/group/list")) > asked);
    QTRY_COMPARE(app.appState().api().pendingRequests(), 0);
    node->setIsGlobal(!node->isGlobal());
    // A redraw put off to the event loop gets its chance here, before the test concludes that
    // there was none.
    QCoreApplication::processEvents();
    // If the tile had been replaced, the pointer would be null or would differ from the tile now
    // in first place; either fails.
    QCOMPARE(locations->tiles().first(), first.data());

    const QList<NodeData> ordered = LocationPage::orderedNodes(node->groupList());
    // The second node is taken so that the mark has to be on the right tile and not simply on the
    // first.
    node->setSelectNode(ordered[1]);
    QTRY_VERIFY(!first);
    // The tiles are fetched from the page again, as the old ones went with the redraw.
    QVERIFY(locations->tiles()[1]->isSelected());
    QVERIFY(!locations->tiles()[0]->isSelected());
  }
};

// Makes the application object and runs the slots one by one. The class with its Q_OBJECT stands
// in a source file and not in a header, so the code moc generates for it has to be included after
// it.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
