/*
 * Opens the main window at its home page and drives the layers drawn over it, raised through
 * app.uiHost(), app.overlay() or a key press on a page. State that must change within the call is
 * checked with QCOMPARE or QVERIFY; what follows an animation, a timer or a layout pass is polled
 * with the QTRY macros. Swapping one kind for the other would either hide a late change or fail on
 * a correct one. Tests that read the keyboard focus first wait for the window to be active, and
 * those with a _data twin run once per row of it.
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

// What covers the window: toasts, the loading indicator, dialogs and the new-message notice.
class TestOverlay : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  // Qt Test calls this before each test function and again before each data row, so the five key
  // rows, for instance, each start from a newly prepared shell.
  void init() { initShell(); }

  // Both signals write into one list, so the order of its entries shows whether two toasts ever
  // overlapped.
  void toastsQueueOneAfterAnother()
  {
    MainWindow &app = openAtHome();
    ToastQueue *toasts = app.overlay().toasts();
    QStringList events;
    QElapsedTimer clock;
    QList<qint64> shownAt;
    // Connected before the first toast() call, because the queue may show that one within the call
    // and its "shown" would otherwise be missed.
    connect(toasts, &ToastQueue::shown, this, [&](const QString &text) {
      events << QStringLiteral("shown ") + text;
      shownAt << clock.elapsed();
    });
    connect(toasts, &ToastQueue::gone, this, [&](const QString &text) { events << QStringLiteral("gone ") + text; });
    clock.start();
    app.uiHost().toast(QStringLiteral("one"));
    app.uiHost().toast(QStringLiteral("two"));
    app.uiHost().toast(QStringLiteral("three"));
    // The first toast has already left the queue to be shown, so of three only two wait.
    QCOMPARE(toasts->waiting(), 2);
    // Three toasts give a shown and a gone each, hence six events.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 5000);
    QCOMPARE(events, QStringList({"shown one", "gone one", "shown two", "gone two", "shown three", "gone three"}));
    // Each stays its 2 s (on the test clock: 2400 ms x 0.02 = 48 ms with both fades).
    QVERIFY2(shownAt[1] - shownAt[0] >= 45 && shownAt[2] - shownAt[1] >= 45, qPrintable(QString::number(shownAt[1] - shownAt[0])));
    QVERIFY(!toasts->current());
  }

  // The click lands near the corner, away from the middle, so the whole mask has to take it. The
  // mask counts as closed at once, while the widget is hidden only a little later.
  void aClickOnTheLoadingMaskClosesIt()
  {
    MainWindow &app = openAtHome();
    app.uiHost().showLoading();
    LoadingMask *mask = app.overlay().loading();
    QVERIFY(mask->isOpen());
    QCOMPARE(mask->geometry(), app.rect());
    QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!mask->isOpen());
    QTRY_VERIFY(mask->isHidden());
    app.uiHost().dismissLoading(); // later: nothing harmful
    QVERIFY(mask->isHidden());
  }

  void keysDuringLoadingStayOffThePage_data()
  {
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
    MainWindow &app = openAtHome();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    app.navigator().replace(QStringLiteral("/about"));
    CardButton *card = page<AboutPage>()->updateCard();
    card->setFocus();
    QCOMPARE(QApplication::focusWidget(), card);
    QSignalSpy clicks(card, &CardButton::clicked);

    app.uiHost().showLoading();
    LoadingMask *mask = app.overlay().loading();
    QCOMPARE(QApplication::focusWidget(), mask);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); // where the keyboard goes
    // keyClick delivers to the widget it is given, whatever has the focus, so this press reaches
    // the card unless something stops it on the way. Tab and Backtab would not click the card but
    // move the focus, which is why the focus is checked as well as the clicks.
    QTest::keyClick(card, Qt::Key(key));                        // and aimed at the card itself
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(QApplication::focusWidget(), mask);

    app.uiHost().dismissLoading();
    QCOMPARE(QApplication::focusWidget(), card); // back where it was
  }

  // The steps build on each other: the focus left by one loop is where the next one starts.
  void aDialogKeepsTheKeyboardAndGivesItBack()
  {
    MainWindow &app = openAtHome();
    QVERIFY(QTest::qWaitForWindowActive(&app));
    app.navigator().replace(QStringLiteral("/setting"));
    CardButton *row = page<SettingPage>()->backupRow();
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->field());

    // Tab and Backtab go round the dialog's own controls.
    const QList<QWidget *> tabs{dialog->cancelButton(), dialog->okButton(), dialog->field(), dialog->cancelButton()};
    // Starts on the field, so the first Tab already crosses from the last control to the first;
    // the fourth step repeats that crossing after a full round.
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
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab})
      QTest::keyClick(row, key);
    QCOMPARE(clicks.size(), 0);
    // The Backtab round ended on Cancel, and the keys sent to the row must not have moved the
    // focus from there.
    QCOMPARE(QApplication::focusWidget(), dialog->cancelButton());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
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
    MainWindow &app = openAtHome();
    QString notes;
    for (int i = 1; i <= lines; ++i)
      notes += QStringLiteral("Line %1 of the release notes\n").arg(i);
    AppDialog::Options options{
        Texts::current().newVersionTips(), notes.trimmed(), Texts::current().updateNow(), QString(), false, false, {}, {}};
    // A QCoro task runs at once up to its first suspension, so the dialog is already the top layer
    // on the next line. The task is kept to be awaited after the click on OK.
    QCoro::Task<int> shown = app.overlay().dialog(options);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog && dialog->body());
    // Maps the button into window coordinates and asks for its whole rectangle, so a button cut
    // off at the edge fails too.
    const auto okInView = [&] {
      QPushButton *ok = dialog->okButton();
      return ok->isVisible() && app.rect().contains(QRect(ok->mapTo(&app, QPoint(0, 0)), ok->size()));
    };
    QTRY_VERIFY(okInView());
    // A scroll bar maximum above 0 means that the text is taller than its view: expected for 80
    // lines, not for one.
    QCOMPARE(dialog->body()->verticalScrollBar()->maximum() > 0, scrolls);
    app.resize(app.width(), app.height() * 2 / 3);
    QTRY_VERIFY(okInView());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(await(std::move(shown)), AppDialog::accepted);
  }

  // A notice deletes itself once it has slid out, so QPointer turning null marks its end, and the
  // spy's count of 1 shows that removal was announced once.
  void aNoticeIsRemovedOnceByWhicheverCloseComesFirst()
  {
    MainWindow &app = openAtHome();
    // The close button first; the timer that fires later finds it gone.
    QPointer<OverlayNotice> first = app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [] {});
    QSignalSpy removedFirst(first.data(), &OverlayNotice::removed);
    QVERIFY(first->geometry().top() < 0 || first->isVisible());
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    QVERIFY(first->isClosing());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(removedFirst.size(), 1);

    // A tap on the body opens the message page on top of the current route.
    QPointer<OverlayNotice> second =
        app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [&app] { app.navigator().push(QStringLiteral("/msg")); });
    QSignalSpy removedSecond(second.data(), &OverlayNotice::removed);
    second->tap();
    second->close(); // a second close while sliding out does nothing more
    // The route changes within tap(), before the notice has finished leaving.
    QCOMPARE(app.navigator().history(), QStringList({"/home", "/msg"}));
    QTRY_VERIFY(second.isNull());
    QCOMPARE(removedSecond.size(), 1);

    // Left alone, it leaves after its duration (30 s on the test clock).
    QPointer<OverlayNotice> third = app.overlay().notice(QStringLiteral("Title"), QStringLiteral("Body"), [] {});
    // With the test clock's factor of 0.02, 30 s become 600 ms, well inside the limit of 5000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(third.isNull(), 5000);
  }

  // The title given to the host becomes the notice's accessible name, which the next test relies
  // on to tell two notices apart.
  void theUiHostNoticeOpensMessages()
  {
    MainWindow &app = openAtHome();
    app.uiHost().notice(QStringLiteral("News"), QStringLiteral("Line one\nline two"));
    auto *notice = app.findChild<OverlayNotice *>();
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
    MainWindow &app = openAtHome(inTray ? Tray::Mode::always : Tray::Mode::never);
    if (inTray)
      app.hide();
    else
      app.showMinimized();
    QTRY_VERIFY(!app.isVisible() || app.isMinimized());
    app.uiHost().notice(QStringLiteral("Older"), QStringLiteral("first"));
    app.uiHost().notice(QStringLiteral("News"), QStringLiteral("second"));
    // Nothing signals that a notice was held back, so the test gives it 100 ms to appear wrongly
    // before checking that there is none.
    QTest::qWait(100);
    QVERIFY(!app.findChild<OverlayNotice *>());
    app.showAndFocus();
    QTRY_VERIFY(app.findChild<OverlayNotice *>());
    // Exactly one notice, named "News", shows that the older one was replaced and not merely
    // covered.
    QCOMPARE(app.findChildren<OverlayNotice *>().size(), 1);
    QCOMPARE(app.findChild<OverlayNotice *>()->accessibleName(), QStringLiteral("News"));
  }
};

// Supplies main() with a QApplication. The .moc include after it is needed because a Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestOverlay)
#include "test_overlay.moc"
