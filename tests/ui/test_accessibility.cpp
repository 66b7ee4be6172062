/*
 * Drives the client's whole window through Qt's accessible tree and through key presses, then
 * checks that the window reacts as it would to a click. The helpers at the top walk the visible
 * tree, pick a control from it and list what is wrong with it. Nearly every test starts from
 * openAt, which opens the window, waits for the home page and resets the navigator to one route.
 * Most tests are table driven, and rows are built before the window exists, so a row that needs
 * the window carries a function taking it. Pages fill in after they open, so a test waits for a
 * telling control before it reads the tree, and a test that sends keys first waits for the window
 * to be active.
 */
#include <QtTest>
#include <QtWidgets>

#include <functional>

#include "announcements.h"
#include "control/launch_logic.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/connect_rings.h"
#include "page/location_page.h"
#include "page/mode_switch.h"
#include "page/node_tile.h"
#include "page/report_dialog.h"
#include "page/setting_page.h"
#include "page/share_page.h"
#include "page/switch_row.h"
#include "root/main_window.h"
#include "root/routes.h"
#include "root/widget_ui_host.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/announcer.h"
#include "ui/kit/card_button.h"
#include "ui/kit/tab_stops.h"
#include "ui/overlay/action_sheet.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/loading_mask.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/progress_dialog.h"
#include "window_test.h"

namespace {

using AppStep = std::function<void(MainWindow &)>;
using AppCheck = std::function<bool(MainWindow &)>;

// What the pointer tells a sighted user: a control that shows the pointing hand, or any button,
// can be pressed. Children inherit their parent's pointer, so only a widget's own counts.
bool looksPressable(const QWidget *widget)
{
  // WA_SetCursor is set only on a widget given its own cursor. Without that test, cursor() on a
  // plain label inside a hand-pointer card would return the card's shape, and the label would be
  // reported as a broken button.
  return qobject_cast<const QAbstractButton *>(widget) ||
         (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
}

// Null when no QWidget stands behind the interface. findControl and the tree loop test for that;
// faultsOf and describe use the result unchecked, so pass them only interfaces that have a widget.
QWidget *widgetOf(QAccessibleInterface *iface)
{
  // object() may be null or a QObject that is no widget; isWidgetType() is what makes the
  // static_cast valid.
  return iface->object() && iface->object()->isWidgetType() ? static_cast<QWidget *>(iface->object()) : nullptr;
}

// An interface without actions gives an empty list, so callers can ask contains() without a null
// test of their own.
QStringList actionsOf(QAccessibleInterface *iface)
{
  return iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
}

// The accessible tree under root as a screen reader meets it: what is hidden is left out.
void visibleTree(QAccessibleInterface *root, QList<QAccessibleInterface *> &out)
{
  // Adds a parent before its children, so a search through the list meets a row before the label
  // inside it. The root itself goes in without a visibility test.
  out << root;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface *child = root->child(i);
    // An invisible child is dropped with everything below it: the walk doesn't go on to look for
    // visible descendants. A null child is skipped as well.
    if (child && !child->state().invisible) visibleTree(child, out);
  }
}

// The list holds plain pointers to interfaces that Qt owns and deletes with their widgets, so use
// it at once and fetch a new one after the window has changed.
QList<QAccessibleInterface *> visibleTree(QWidget *window)
{
  QList<QAccessibleInterface *> tree;
  visibleTree(QAccessible::queryAccessibleInterface(window), tree);
  return tree;
}

// The control a screen reader user would pick: by what it is called, or by object name where
// its name is the service's text.
QAccessibleInterface *findControl(QWidget *window, const QString &control)
{
  for (QAccessibleInterface *iface : visibleTree(window)) {
    QWidget *widget = widgetOf(iface);
    // The match is exact and the first one in tree order wins: "nodeTile", which many tiles share,
    // gives the first tile. Nothing found gives null, which callers wait out with QTRY_VERIFY.
    if (widget && (iface->text(QAccessible::Name) == control || widget->objectName() == control)) return iface;
  }
  return nullptr;
}

// Why iface fails as a pressable control; empty when it is one: a button or a check box,
// named, with the action that presses it, reached by Tab.
QStringList faultsOf(QAccessibleInterface *iface)
{
  // Faults are gathered rather than returned at the first, so one run shows everything wrong with
  // a control.
  QStringList faults;
  const QAccessible::Role role = iface->role();
  // Radio buttons and page tabs pass too, since node tiles and the menu's page entries are
  // announced that way.
  if (role != QAccessible::Button && role != QAccessible::CheckBox && role != QAccessible::RadioButton && role != QAccessible::PageTab)
    faults << QStringLiteral("role %1").arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)));
  if (iface->text(QAccessible::Name).trimmed().isEmpty()) faults << QStringLiteral("no name");
  // Decides which action the control has to offer. A check box or another checkable control, such
  // as the password's eye, must offer Toggle; a radio button is checkable too but must offer
  // Press, because pressing it again doesn't switch it off.
  const bool toggles = role == QAccessible::CheckBox || (iface->state().checkable && role != QAccessible::RadioButton);
  const QString press = toggles ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
  // A disabled control may leave its action out, so only an enabled one is held to it.
  if (widgetOf(iface)->isEnabled() && !actionsOf(iface).contains(press))
    faults << QStringLiteral("actions %1").arg(actionsOf(iface).join(u','));
  // Both halves are needed: focusable is what the reader is told, the focus policy is what Tab
  // obeys. ClickFocus is 2, and 2 & TabFocus (1) is 0, so such a control can hold the focus yet
  // fails here; StrongFocus is 11, and 11 & 1 is 1, so it passes.
  if (!iface->state().focusable || !(widgetOf(iface)->focusPolicy() & Qt::TabFocus)) faults << QStringLiteral("not reached by Tab");
  return faults;
}

// What the window's Tab reaches, as a screen reader user meets it: visible, enabled, not under a dialog.
QSet<QWidget *> expectedStops(QWidget *window)
{
  // Built from the widgets and not from the accessible tree, so that it is an independent measure
  // of what Tab should reach. isVisible() is true only when the parents are visible too, which
  // leaves out the contents of hidden pages.
  QSet<QWidget *> stops;
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !AccessibleRoles::isCovered(widget))
      stops << widget;
  }
  return stops;
}

// A widget without an interface and one without a name both give an empty string, so the caller
// counts either as an unnamed stop.
QString nameOf(QWidget *widget)
{
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(QAccessible::Name) : QString();
}

// One control as it appears in a fault message: class, spoken name, object name. The object name
// helps to find it when the spoken name is empty.
QString describe(QAccessibleInterface *iface)
{
  QWidget *widget = widgetOf(iface);
  return QStringLiteral("%1 \"%2\" (%3)")
      .arg(QString::fromLatin1(widget->metaObject()->className()), iface->text(QAccessible::Name), widget->objectName());
}

} // namespace

// Test table columns hold their values as QVariant, so addColumn and QFETCH need these function
// types declared as meta types. The declarations have to stand at global scope and before the
// class that uses them.
Q_DECLARE_METATYPE(AppStep)
Q_DECLARE_METATYPE(AppCheck)
Q_DECLARE_METATYPE(std::function<ModalLayer *(QWidget *)>)

// Every control a user can press, driven as a screen reader drives it: found in the window's
// accessible tree, announced as a button (or a check box), named, reached by Tab, and pressed
// through its action with the effect a click has.
class TestAccessibility : public WindowTest
{
  Q_OBJECT

  MainWindow &openAt(const QString &route)
  {
    // _app owns the window, and the base closes it after each test, so the returned reference is
    // good for one test only.
    _app = startWindow(QStringLiteral("machine-a11y"));
    MainWindow &app = waitForHome(*_app);
    // Comes after the wait because the launch page moves on to "/home" by itself and could replace
    // the route. The reset leaves the route as the bottom page, with nothing to go back to;
    // keysGoBack relies on that.
    app.navigator().resetTo(route);
    return app;
  }

  // Null when the current page is not a WindowFrame or holds a page of another class. Checks that
  // are polled test for null and return false, so they are simply tried again.
  template<class T> static T *page(MainWindow &app)
  {
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  static void setLevel(MainWindow &app, qint64 level)
  {
    // Changes a copy and stores it back, so the other fields of the user stay as loaded and the
    // new level counts only from setUserInfo on.
    UserResp user = app.appState().userLogic()->userInfo();
    user.level = level;
    app.appState().userLogic()->setUserInfo(user);
  }

private Q_SLOTS:
  // The loading indicator is named in the interface's language (its picture keeps its words).
  void theLoadingIndicatorIsNamedInTheInterfacesLanguage()
  {
    _app = startWindow(QStringLiteral("machine-a11y"), QStringLiteral("cn"));
    MainWindow &app = waitForHome(*_app);
    app.overlay().showLoading();
    // The mask is looked up afresh on each try, since it need not exist or be visible right after
    // showLoading(). The first half keeps the second from calling through a null pointer.
    QTRY_VERIFY(app.findChild<LoadingMask *>() && app.findChild<LoadingMask *>()->isVisible());
    QCOMPARE(app.findChild<LoadingMask *>()->accessibleName(), QStringLiteral("正在加载…"));
    app.overlay().dismissLoading();
  }

  // One row for each name in Routes, so a new route is tested without a change here.
  // everyRouteReadsAndTabsWell uses the same rows.
  void everyPressableControlIsAButton_data()
  {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("filled"); // a control that shows once the page has the service's data
    // A route not listed gets an empty string, and the tests then don't wait: "/vip" waits for
    // "planCard", "/share" for nothing. A route whose controls come with the service's data needs
    // an entry, or its tree may be read before they are there.
    const QHash<QString, QString> filled{{QStringLiteral("/location"), QStringLiteral("nodeTile")},
                                         {QStringLiteral("/vip"), QStringLiteral("planCard")},
                                         {QStringLiteral("/account"), QStringLiteral("signOutButton")}};
    for (const QString &route : Routes::names())
      QTest::newRow(qPrintable(route)) << route << filled.value(route);
  }

  void everyPressableControlIsAButton()
  {
    QFETCH(QString, route);
    QFETCH(QString, filled);
    MainWindow &app = openAt(route);
    if (!filled.isEmpty()) QTRY_VERIFY(findControl(&app, filled));

    QStringList faults;
    // Takes in every widget the tree gives, pressable or not, so that the second loop reports only
    // those the tree leaves out.
    QSet<QWidget *> met;
    for (QAccessibleInterface *iface : visibleTree(&app)) {
      QWidget *widget = widgetOf(iface);
      // Interfaces without a widget stop here, because faultsOf and describe need one.
      if (!widget) continue;
      met << widget;
      // Either sign is enough. A widget with the hand pointer but no action is examined and
      // reported, and so is one that offers Press under a role no reader calls a button.
      if (!looksPressable(widget) && !actionsOf(iface).contains(QAccessibleActionInterface::pressAction())) continue;
      if (const QStringList found = faultsOf(iface); !found.isEmpty()) faults << describe(iface) + QStringLiteral(": ") + found.join(u", ");
    }
    // A control the tree never reaches is one a screen reader never meets.
    for (QWidget *widget : app.findChildren<QWidget *>()) {
      // findChildren also returns hidden widgets, which the tree is right to omit, hence the
      // visibility test.
      if (widget->isVisible() && looksPressable(widget) && !met.contains(widget))
        faults << QStringLiteral("%1 (%2): not in the accessible tree")
                      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // Each row names a control and its action, a step that prepares the window, and a check of the
  // effect. The check has to be false after the preparation and true after the action.
  void anActionDoesWhatAClickDoes_data()
  {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");
    QTest::addColumn<AppStep>("before");
    QTest::addColumn<AppCheck>("done");
    const QString press = QAccessibleActionInterface::pressAction();
    const AppStep nothing = [](MainWindow &) {};
    // The clipboard outlives a window, so a link or picture copied by an earlier row would pass as
    // this row's effect. setText replaces the whole content, a picture included.
    const AppStep clearClipboard = [](MainWindow &) { QGuiApplication::clipboard()->setText(QStringLiteral("before")); };
    QTest::newRow("share link") << QStringLiteral("/share") << Texts::current().shareLink() << press << clearClipboard
                                << AppCheck([](MainWindow &app) {
                                     const SharePage *share = page<SharePage>(app);
                                     // The share text may still be empty while the page loads; an
                                     // empty clipboard would equal it, so empty doesn't count as
                                     // copied.
                                     return share && !share->shareText().isEmpty() &&
                                            QGuiApplication::clipboard()->text() == share->shareText();
                                   });
    // The preparation left only text on the clipboard, so a picture there can come only from the
    // press.
    QTest::newRow("share QR code") << QStringLiteral("/share") << Texts::current().shareQrCode() << press << clearClipboard
                                   << AppCheck([](MainWindow &) { return !QGuiApplication::clipboard()->image().isNull(); });
    QTest::newRow("language row") << QStringLiteral("/setting") << Texts::current().language() << press << nothing
                                  << AppCheck(
                                         [](MainWindow &app) { return qobject_cast<ActionSheet *>(app.overlay().topLayer()) != nullptr; });
    QTest::newRow("connect at start switch") << QStringLiteral("/setting") << Texts::current().connectAtStart()
                                             << QAccessibleActionInterface::toggleAction() << nothing << AppCheck([](MainWindow &app) {
                                                  const SettingPage *settings = page<SettingPage>(app);
                                                  // Both the stored setting and the row on the page
                                                  // have to be on. The row starts off because each
                                                  // test gets a fresh client state.
                                                  return app.appState().launchLogic()->connectAtStart() && settings &&
                                                         settings->connectAtStartRow()->isOn();
                                                });
    QTest::newRow("membership card") << QStringLiteral("/account") << QStringLiteral("membershipCard") << press << nothing
                                     << AppCheck([](MainWindow &app) { return app.navigator().currentRoute() == QLatin1String("/vip"); });
    // The notice is raised before the search, and its title is the name by which findControl picks
    // it.
    QTest::newRow("notice") << QStringLiteral("/home") << QStringLiteral("News") << press
                            << AppStep([](MainWindow &app) { app.uiHost().notice(QStringLiteral("News"), QStringLiteral("Line one")); })
                            << AppCheck([](MainWindow &app) { return app.navigator().currentRoute() == QLatin1String("/msg"); });
    // A country is Black Gold's to pick: Gold is asked to upgrade.
    QTest::newRow("country tile") << QStringLiteral("/location") << QStringLiteral("London 02") << press << AppStep([](MainWindow &app) {
      // Replaces the level loaded from the simulator, so the row doesn't depend on the account
      // being served.
      setLevel(app, 2);
    }) << AppCheck([](MainWindow &app) { return qobject_cast<AppDialog *>(app.overlay().topLayer()) != nullptr; });
    // Leaving global mode is everyone's: the switch goes to smart mode, checked.
    QTest::newRow("mode switch") << QStringLiteral("/location") << Texts::current().smartMode()
                                 << QAccessibleActionInterface::toggleAction()
                                 << AppStep([](MainWindow &app) { app.appState().nodeLogic()->setIsGlobal(true); })
                                 << AppCheck([](MainWindow &app) {
                                      const LocationPage *locations = page<LocationPage>(app);
                                      // The preparation turned global mode on, so this is false at
                                      // first. The mode and the switch are both checked, as either
                                      // could change without the other.
                                      return !app.appState().nodeLogic()->isGlobal() && locations && locations->modeSwitch()->isOn();
                                    });
  }

  void anActionDoesWhatAClickDoes()
  {
    QFETCH(QString, route);
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(AppStep, before);
    QFETCH(AppCheck, done);
    MainWindow &app = openAt(route);
    // Runs with the page already open, so a row can change the state under a live page, as the
    // mode switch row does.
    before(app);
    QAccessibleInterface *iface = nullptr;
    // The inner brackets keep the assignment one expression in the macro. Each try searches again,
    // so a control that arrives with the service's data is found, and the last match is kept for
    // the lines below.
    QTRY_VERIFY((iface = findControl(&app, control)));
    // Checked apart from the effect, so that a missing action fails at once with the list of those
    // offered instead of as a timeout.
    QVERIFY2(actionsOf(iface).contains(action), qPrintable(actionsOf(iface).join(u',')));
    // Guards against an empty success: were the effect there already, the wait after the action
    // would pass even if the action did nothing.
    QVERIFY(!done(app));
    iface->actionInterface()->doAction(action);
    QTRY_VERIFY(done(app));
  }

  void tabReachesTheShareRowsAndKeysPressThem_data()
  {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
  }

  void tabReachesTheShareRowsAndKeysPressThem()
  {
    QFETCH(int, key);
    MainWindow &app = openAt(QStringLiteral("/share"));
    // Without an active window QApplication::focusWidget() is null and the keys below would have
    // no proper target.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    SharePage *share = page<SharePage>(app);
    QVERIFY(share);
    // Tab passes over a disabled widget, so the row has to be enabled before the walk starts.
    QTRY_VERIFY(share->shareLinkRow()->isEnabled());

    // From the window's first control, Tab by Tab, as far as there are controls to reach.
    const auto tab = [&app] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app, Qt::Key_Tab); };
    // An upper bound: Tab can't need more presses than the window has widgets. If the row is never
    // reached the loop still ends, and the comparison after it fails.
    const int stops = int(app.findChildren<QWidget *>().size());
    for (int i = 0; i < stops && QApplication::focusWidget() != share->shareLinkRow(); ++i)
      tab();
    QCOMPARE(QApplication::focusWidget(), share->shareLinkRow());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Read without waiting, so the row has to copy while it handles the key, not at some later
    // turn of the event loop.
    QCOMPARE(QGuiApplication::clipboard()->text(), share->shareText());

    // One Tab only, so this also fixes the order: the QR row is the very next stop after the link
    // row.
    tab();
    QCOMPARE(QApplication::focusWidget(), share->shareQrRow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The link was copied as text just before, so the clipboard held no picture until this key.
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
  }

  // The cards, tiles and switch pressed as a whole take a button's keys, each press once, and
  // leave the arrows to the page around them (a list scrolls on them): the focus stays.
  void keysPressTheCustomButtons_data()
  {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("presses");
    // Each control is given by its spoken name or its object name, whichever findControl can match
    // on that route.
    const QList<std::pair<QString, QString>> controls{{QStringLiteral("/setting"), Texts::current().language()},
                                                      {QStringLiteral("/setting"), Texts::current().connectAtStart()},
                                                      {QStringLiteral("/location"), QStringLiteral("nodeTile")},
                                                      {QStringLiteral("/location"), QStringLiteral("modeSwitch")}};
    const QList<std::pair<const char *, QList<int>>> keys{{"Space", {Qt::Key_Space}},
                                                          {"Return", {Qt::Key_Return}},
                                                          {"Enter", {Qt::Key_Enter}},
                                                          {"arrows", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}}};
    for (const auto &[route, control] : controls) {
      // Four controls by four key sets make 16 rows. A set of one key expects one click; the
      // arrows, a set of four, expect none.
      for (const auto &[name, pressed] : keys)
        QTest::addRow("%s %s", qPrintable(control), name) << route << control << pressed << (pressed.size() == 1 ? 1 : 0);
    }
    // Qt's own buttons of the frame and the pages take Return and Enter as Space.
    const QList<std::pair<QString, QString>> qtButtons{
        {QStringLiteral("/home"), QStringLiteral("menu_setting")},  {QStringLiteral("/home"), QStringLiteral("userCard")},
        {QStringLiteral("/home"), QStringLiteral("renewButton")},   {QStringLiteral("/home"), QStringLiteral("locationLine")},
        {QStringLiteral("/account"), QStringLiteral("copyButton")}, {QStringLiteral("/vpnLog"), QStringLiteral("reportButton")}};
    for (const auto &[route, control] : qtButtons) {
      for (const auto &[name, pressed] : keys) {
        // Leaves the arrows out, since Qt's buttons move the focus on them: six buttons by three
        // keys make 18 rows.
        if (pressed.size() == 1) QTest::addRow("%s %s", qPrintable(control), name) << route << control << pressed << 1;
      }
    }
  }

  void keysPressTheCustomButtons()
  {
    QFETCH(QString, route);
    QFETCH(QString, control);
    QFETCH(QList<int>, keys);
    QFETCH(int, presses);
    MainWindow &app = openAt(route);
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QAccessibleInterface *iface = nullptr;
    QTRY_VERIFY((iface = findControl(&app, control)));
    // The press is counted by the clicked signal, so the control found has to be a QAbstractButton
    // and not a label that happens to share its name.
    auto *button = qobject_cast<QAbstractButton *>(widgetOf(iface));
    QVERIFY(button);
    button->setFocus();
    QCOMPARE(QApplication::focusWidget(), button);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    for (int key : keys) {
      QTest::keyClick(button, Qt::Key(key));
      // Asked only of the arrows: a real press may open something that takes the focus, as the
      // language row does with its sheet.
      if (presses == 0) QCOMPARE(QApplication::focusWidget(), button);
    }
    // The exact count matters because keyClick sends a press and a release; a control that acted
    // on both would give 2.
    QCOMPARE(clicks.size(), presses);
  }

  // Each route as a screen reader and a keyboard meet it: the window is a frame, the page has a
  // title, the focus starts on the page's first control, and Tab goes round every control once
  // (the top bar, the menu, the page) and back, each stop named.
  void everyRouteReadsAndTabsWell_data() { everyPressableControlIsAButton_data(); }

  void everyRouteReadsAndTabsWell()
  {
    QFETCH(QString, route);
    QFETCH(QString, filled);
    MainWindow &app = openAt(route);
    QVERIFY(QTest::qWaitForWindowActive(&app));
    if (!filled.isEmpty()) QTRY_VERIFY(findControl(&app, filled));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&app);
    QCOMPARE(window->role(), QAccessible::Window);
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    QVERIFY(frame);
    QVERIFY2(!frame->accessibleName().isEmpty(), "the page has no title");
    // A route change puts the focus on the page's first control (the page resets when opened).
    app.navigator().resetTo(route);
    // The reset opened the route anew, so the frame from before may be gone and has to be fetched
    // again before it is used.
    frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    // The new page loads its data afresh. Reading the focus and the expected stops earlier would
    // miss controls still to come.
    if (!filled.isEmpty()) QTRY_VERIFY(findControl(&app, filled));
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first);
    // A page without any tab stop can't take the focus, so there the focus may rest elsewhere in
    // the window.
    QVERIFY2(
        frame->page()->isAncestorOf(first) || !tabStops(frame->page()).size(),
        qPrintable(QStringLiteral("focus on %1 (%2)").arg(QString::fromLatin1(first->metaObject()->className()), first->objectName())));
    QVERIFY2(first->focusPolicy() & Qt::TabFocus, qPrintable(first->objectName()));

    // Taken once, before the walk, so the set of controls has to stay the same while Tab goes
    // round.
    const QSet<QWidget *> expected = expectedStops(&app);
    QList<QWidget *> met{first};
    QStringList faults;
    // With stops A, B and C, the presses give B, C and then A, where the loop ends after three.
    // The bound of one more press ends the walk even when the first stop never comes back.
    for (int i = 0; i < expected.size() + 1; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget *now = QApplication::focusWidget();
      if (now == first) break;
      // Catches a ring that leaves out the start, such as A, B, C, B: it would go round without
      // ever returning to A.
      if (met.contains(now)) {
        faults << QStringLiteral("Tab loops back to %1 before reaching the first stop").arg(now->objectName());
        break;
      }
      met << now;
    }
    for (QWidget *stop : std::as_const(met)) {
      if (nameOf(stop).trimmed().isEmpty())
        faults << QStringLiteral("%1 (%2): a stop without a name")
                      .arg(QString::fromLatin1(stop->metaObject()->className()), stop->objectName());
    }
    // The set difference leaves the stops that were expected and never met. Order plays no part in
    // it.
    for (QWidget *missed : expected - QSet<QWidget *>(met.cbegin(), met.cend()))
      faults << QStringLiteral("%1 (%2): not reached by Tab")
                    .arg(QString::fromLatin1(missed->metaObject()->className()), missed->objectName());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // Every kind of dialog, opened over the home page from the menu's Settings: a dialog to a
  // screen reader (named by its title, its message as description), the focus inside it where
  // the kind wants it, the window's tree holding only it, nothing below pressed through its
  // action, Escape doing what Cancel does, and the focus back on Settings once it closes.
  void everyDialogIsADialog_data()
  {
    // The row holds a function that makes the dialog and not the dialog itself, because its parent
    // window exists only once the row runs.
    QTest::addColumn<std::function<ModalLayer *(QWidget *)>>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the object name of the control that has the focus at first
    QTest::addColumn<bool>("escapes");
    using Make = std::function<ModalLayer *(QWidget *)>;
    // title, message, OK, Cancel (empty: none), dismissible by a click outside, destructive, a text field
    const auto dialog = [](QString title, QString content, QString ok, QString cancel, bool dismissible, bool destructive = false,
                           bool textInput = false) {
      AppDialog::Options options;
      options.title = std::move(title);
      options.content = std::move(content);
      options.okText = std::move(ok);
      options.cancelText = std::move(cancel);
      options.dismissible = dismissible;
      options.destructive = destructive;
      options.textInput = textInput;
      // The options are captured by value, since the function is called long after this lambda has
      // returned. The window passed in becomes the dialog's parent.
      return Make([options](QWidget *w) { return new AppDialog(w, options); });
    };
    // No Cancel button, yet Escape closes it because it is dismissible. In this table Escape works
    // where there is a Cancel button or the dialog is dismissible, and fails where there is
    // neither, as in the forced row.
    QTest::newRow("message") << dialog("Saved", "All is kept.", "OK", "", true) << "Saved"
                             << "All is kept."
                             << "okButton" << true;
    QTest::newRow("question") << dialog("Sign out?", "You can sign in again.", "OK", "Cancel", false) << "Sign out?"
                              << "You can sign in again."
                              << "okButton" << true;
    // The focus starts on Cancel here, so that a Return pressed without thought does not confirm
    // the deletion.
    QTest::newRow("destructive") << dialog("Delete?", "It cannot be undone.", "OK", "Cancel", false, true) << "Delete?"
                                 << "It cannot be undone."
                                 << "cancelButton" << true;
    QTest::newRow("forced") << dialog("Update", "This version is no longer served.", "Update now", "", false) << "Update"
                            << "This version is no longer served."
                            << "okButton" << false;
    // An empty focus column means that the focus has to be inside the dialog but no particular
    // control is asked for.
    QTest::newRow("text input") << dialog("Backup address", "", "OK", "Cancel", false, false, true) << "Backup address"
                                << ""
                                << "" << true;
    // The last argument marks the second entry as the one in use; the test expects entry 0
    // unchecked and entry 1 checked.
    QTest::newRow("sheet") << Make([](QWidget *w) {
      return new ActionSheet(w, "Language", {"中文", "English"}, "Cancel", 1);
    }) << "Language"
                           << ""
                           << "sheetAction" << true;
    QTest::newRow("report") << Make([](QWidget *w) { return new ReportDialog(w); }) << Texts::current().reportLogTitle()
                            << Texts::current().reportLogHint() << "" << true;
    QTest::newRow("download") << Make([](QWidget *w) { return new ProgressDialog(w, "Downloading", "Cancel"); }) << "Downloading"
                              << ""
                              << "cancelButton" << true;
    // A forced update's download: nothing ends it but its end; the reader rests on the bar.
    QTest::newRow("forced download") << Make([](QWidget *w) { return new ProgressDialog(w, "Downloading", ""); }) << "Downloading"
                                     << ""
                                     << "progressBar" << false;
  }

  void everyDialogIsADialog()
  {
    QFETCH(std::function<ModalLayer *(QWidget *)>, make);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, escapes);
    MainWindow &app = openAt(QStringLiteral("/home"));
    QVERIFY(QTest::qWaitForWindowActive(&app));
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    QWidget *opener = frame->menuItem(QStringLiteral("setting"));
    // The focus has to be on the opener before the dialog opens, since that is where it is
    // expected back at the end.
    opener->setFocus();
    // As a reader that met them before holds them: a page tab and one of Qt's own buttons.
    const QList<QAccessibleInterface *> behind{
        QAccessible::queryAccessibleInterface(opener),
        QAccessible::queryAccessibleInterface(app.findChild<QWidget *>(QStringLiteral("renewButton")))};

    // A QPointer, because a layer may be deleted once it finishes; it turns null then instead of
    // dangling.
    QPointer<ModalLayer> layer = make(&app);
    QSignalSpy finished(layer.data(), &ModalLayer::finished);
    layer->open();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(layer);
    // Read right after open() with no wait, so role, name, description and focus have to be in
    // place when open() returns.
    QCOMPARE(iface->role(), QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), title);
    QCOMPARE(iface->text(QAccessible::Description), message);
    QWidget *focused = QApplication::focusWidget();
    // Holds for every kind, also for rows that name no control: a focus left behind the dialog
    // would let keys reach the page.
    QVERIFY(focused && layer->isAncestorOf(focused));
    if (!focus.isEmpty()) QCOMPARE(focused->objectName(), focus);
    if (auto *sheet = qobject_cast<ActionSheet *>(layer.data())) {
      // The language in use is the checked one of the set.
      const QList<QPushButton *> actions = sheet->findChildren<QPushButton *>(QStringLiteral("sheetAction"));
      QCOMPARE(QAccessible::queryAccessibleInterface(actions[0])->role(), QAccessible::RadioButton);
      QVERIFY(!QAccessible::queryAccessibleInterface(actions[0])->state().checked);
      QVERIFY(QAccessible::queryAccessibleInterface(actions[1])->state().checked);
    }

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&app);
    for (int i = 0; i < window->childCount(); ++i) {
      QObject *part = window->child(i)->object();
      // The announcer's live region is the one part allowed beside the dialog, so that
      // announcements can still be read while a dialog is up.
      QVERIFY2(part == layer || part == Announcer::liveRegion(&app), qPrintable(part->objectName()));
    }
    // These interfaces were fetched before the dialog opened, so the press goes past the tree,
    // which no longer lists them.
    for (QAccessibleInterface *below : behind)
      below->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Nothing happening gives no event to wait for. Qt's own buttons answer the press action with
    // animateClick, which clicks only after about 100 ms, so the route is read later than that.
    QTest::qWait(150);
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/home"));

    QTest::keyClick(focused, Qt::Key_Escape);
    QCOMPARE(finished.size(), escapes ? 1 : 0);
    if (!escapes) {
      QVERIFY(layer->isVisible());
      // A forced dialog is closed from code instead, so that the return of the focus is checked
      // for it too.
      layer->finish(AppDialog::accepted);
    }
    QCOMPARE(QApplication::focusWidget(), opener);
    QVERIFY(window->childCount() > 1); // the window is whole again
  }

  // The states a screen reader reads as states, and the lists as lists.
  void statesAreStates_data()
  {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("filled");
    // The check is polled until it is true, so it has to bear repeated calls, and returning false
    // means "not yet" until the time runs out.
    QTest::addColumn<AppCheck>("check");
    // Captured by value in the checks below, which run after this function has returned.
    const auto of = [](QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); };
    QTest::newRow("the menu's current page") << "/setting"
                                             << "" << AppCheck([of](MainWindow &app) {
                                                  auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
                                                  QAccessibleInterface *current = of(frame->menuItem(QStringLiteral("setting")));
                                                  QAccessibleInterface *other = of(frame->menuItem(QStringLiteral("home")));
                                                  // Three things at once: the open page's entry is a
                                                  // selected tab, another page's entry is not
                                                  // selected, and the service entry is a plain button
                                                  // and not a tab.
                                                  return current->role() == QAccessible::PageTab && current->state().selected &&
                                                         !other->state().selected &&
                                                         of(frame->menuItem(QStringLiteral("service")))->role() == QAccessible::Button;
                                                });
    QTest::newRow("the chosen location") << "/location"
                                         << "nodeTile" << AppCheck([of](MainWindow &app) {
                                              int checked = 0;
                                              int tiles = 0;
                                              for (NodeTile *tile : app.findChildren<NodeTile *>()) {
                                                QAccessibleInterface *iface = of(tile);
                                                // The state told to the reader has to agree with the
                                                // tile's own selection on every tile; one that
                                                // differs fails the whole check.
                                                if (iface->role() != QAccessible::RadioButton ||
                                                    iface->state().checked != tile->isSelected())
                                                  return false;
                                                checked += tile->isSelected();
                                                ++tiles;
                                              }
                                              // More than one tile is required, so that exactly
                                              // one checked really shows a choice; before the
                                              // tiles arrive this is false and is tried again.
                                              return tiles > 1 && checked == 1;
                                            });
    QTest::newRow("the password's eye") << "/account"
                                        << "signOutButton" << AppCheck([of](MainWindow &app) {
                                             QAccessibleInterface *eye = of(app.findChild<QWidget *>(QStringLiteral("eyeButton")));
                                             // Pressed once: the password shows, and the toggle says so.
                                             if (!app.property("eyePressed").toBool()) {
                                               if (eye->text(QAccessible::Name) != Texts::current().showPassword() ||
                                                   !eye->state().checkable || eye->state().checked)
                                                 return false;
                                               app.setProperty("eyePressed", true);
                                               eye->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                                             }
                                             return bool(of(app.findChild<QWidget *>(QStringLiteral("eyeButton")))->state().checked);
                                           });
    QTest::newRow("the unread mark") << "/home"
                                     << "" << AppCheck([of](MainWindow &app) {
                                          auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
                                          MenuItemView *messages = frame->menuItem(QStringLiteral("msg"));
                                          // Sets the mark itself, so the row doesn't depend on
                                          // unread messages from the service. Setting it again on
                                          // a later try changes nothing.
                                          messages->setDot(true);
                                          return of(messages)->text(QAccessible::Description) == Texts::current().unreadMessages();
                                        });
    QTest::newRow("the messages") << "/msg"
                                  << "msgCard" << AppCheck([of](MainWindow &app) {
                                       QAccessibleInterface *list = of(app.findChild<QWidget *>(QStringLiteral("msgList")));
                                       if (list->role() != QAccessible::List || list->text(QAccessible::Name) != Texts::current().menuMsg())
                                         return false;
                                       int items = 0;
                                       for (int i = 0; i < list->childCount(); ++i) {
                                         QAccessibleInterface *item = list->child(i);
                                         if (item->role() != QAccessible::ListItem || item->text(QAccessible::Name).isEmpty() ||
                                             item->text(QAccessible::Description).isEmpty())
                                           return false;
                                         ++items;
                                       }
                                       // An empty list would pass the loop untested, so at least
                                       // one item has to be there.
                                       return items > 0;
                                     });
    QTest::newRow("the tunnel's state") << "/home"
                                        << "" << AppCheck([of](MainWindow &app) {
                                             // Nothing in this test connects, so a fresh client
                                             // has to describe itself as disconnected.
                                             return of(app.findChild<ConnectRings *>())->text(QAccessible::Description) ==
                                                    Texts::current().statusDisconnected();
                                           });
  }

  void statesAreStates()
  {
    QFETCH(QString, route);
    QFETCH(QString, filled);
    QFETCH(AppCheck, check);
    MainWindow &app = openAt(route);
    // Looks among the widgets and not in the accessible tree, so here the column has to be an
    // object name; a spoken name would never match.
    if (!filled.isEmpty()) QTRY_VERIFY(app.findChild<QWidget *>(filled));
    QTRY_VERIFY(check(app));
  }

  // What happens without the focus going there reaches a screen reader as an alert.
  void announcementsAreAlerts_data()
  {
    QTest::addColumn<AppStep>("happen");
    QTest::addColumn<QString>("told");
    QTest::newRow("toast") << AppStep([](MainWindow &app) { app.uiHost().toast(QStringLiteral("Saved.")); }) << "Saved.";
    // Two lines go in and one comes out: the title, a colon, the first line, and an ellipsis for
    // the line left out.
    QTest::newRow("notice") << AppStep([](MainWindow &app) {
      app.uiHost().notice(QStringLiteral("News"), QStringLiteral("Line one\nLine two"));
    }) << "News: Line one…"; // the notice shows the first line
  }

  void announcementsAreAlerts()
  {
    QFETCH(AppStep, happen);
    QFETCH(QString, told);
    MainWindow &app = openAt(QStringLiteral("/home"));
    // Made before the event, so that it is listening when the announcement comes.
    Announcements said(&app);
    QCOMPARE(said.role(), QAccessible::AlertMessage);
    happen(app);
    // The whole list is compared, so another announcement made ahead of this one fails the row as
    // well.
    QTRY_COMPARE(said.texts(), QStringList{told});
  }

  // Back by keys on a page with Back, from the page and from the menu; not on one without.
  void keysGoBack_data()
  {
    // Key and modifiers travel as one value and are taken apart again for keyClick: Alt+Left
    // carries AltModifier, Escape carries none.
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Alt+Left") << QKeyCombination(Qt::AltModifier, Qt::Key_Left) << false;
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape) << false;
    QTest::newRow("Escape in the menu") << QKeyCombination(Qt::Key_Escape) << true;
  }

  void keysGoBack()
  {
    QFETCH(QKeyCombination, keys);
    QFETCH(bool, fromMenu);
    MainWindow &app = openAt(QStringLiteral("/account"));
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/account")); // the bottom page: nowhere to go
    // Pushed on top of "/account", not reset to, so that there is a page to go back to.
    app.navigator().push(QStringLiteral("/modify"));
    // Waits for the new page to take the focus, or the key would go to the old one. The focus is
    // in a text field, so the key has to lead back even from there.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("newPasswordEdit"));
    // Only moves the focus out of the page and into the menu; the entry is not pressed, so the
    // route stays "/modify" until the key.
    if (fromMenu) qobject_cast<WindowFrame *>(app.navigator().currentPage())->menuItem(QStringLiteral("about"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/account"));
  }
};

// The Q_OBJECT class is defined in this .cpp, so the moc file has to be included after it for the
// test slots to be found and linked.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
