#include <QtTest>

#include <QProgressBar>

#include <QClipboard>
#include <QSvgRenderer>
#include <QtWidgets>
#include <functional>
#include <numbers>

#include "browser_stand_in.h"
#include "control/base_url_check.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "control/message_center.h"
#include "control/node_logic.h"
#include "control/updater.h"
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
#include "ui/overlay/progress_dialog.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

using namespace std::chrono_literals;

// The settings and about pages in the window, for what the pages alone cannot show
// (test_setting_about_pages builds them by themselves): the start-up switches of the root's own
// program, and the update check against the simulator.
class TestSettingAboutPagesWindow : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  void init() { initShell(); }

  // The two switches under the rows: off at first; start at login writes the real autostart
  // entry (in the test's own configuration folder) and removes it, and reads it back when the
  // page opens; connect at start is kept in the profile. A press by pointer or key, a failure told.
  void settingsSwitches()
  {
    QTemporaryDir userHome; // a lookup that fell back on HOME must not reach the real one either
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(userHome.path()));
    const auto restoreHome = qScopeGuard([&previousHome] { qputenv("HOME", previousHome); });
    const QString entry = LoginStart::location();
    QVERIFY2(entry.startsWith(_home->home().configHome() + QLatin1Char('/')), qPrintable(entry));

    MainWindow &app = openAtHome();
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
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QStringLiteral(" --hidden\n")),
             qPrintable(text));
    QVERIFY(Profile::data().launch.startAtLogin);

    // Removed by hand: the page, opened again, reads it as off, and so does the profile.
    QVERIFY(QFile::remove(entry));
    app.navigator().replace(QStringLiteral("/about"));
    app.navigator().replace(QStringLiteral("/setting"));
    login = page<SettingPage>()->startAtLoginRow();
    QVERIFY(!login->isOn());
    QVERIFY(!Profile::data().launch.startAtLogin);

    // By key, on and off again: the entry comes and goes.
    login->setFocus();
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
    PrefsStore::flush().waitForFinished();
    QFile preferences(_home->home().preferencesPath());
    QVERIFY(preferences.open(QIODevice::ReadOnly));
    QVERIFY(preferences.readAll().contains(R"(\"connectAtStart\":true)"));

    // The entry cannot be written (a file stands where its folder belongs): the switch stays off
    // and a toast says so.
    QVERIFY(QDir(QFileInfo(entry).absolutePath()).removeRecursively());
    QFile blocker(QFileInfo(entry).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList toasts;
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [&toasts](const QString &shown) { toasts << shown; });
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(!login->isOn());
    QTRY_COMPARE(toasts, QStringList{Texts::current().startAtLoginFailed()});
    QVERIFY(QFile::remove(blocker.fileName()));
  }

  void aboutUpdateCheckAndLinks()
  {
    MainWindow &app = openAtHome();
    app.navigator().replace(QStringLiteral("/about"));
    auto *about = page<AboutPage>();
    QVERIFY(about);
    const DeviceResp &device = Profile::data().account.userDevice;
    QCOMPARE(about->versionLine(), AboutPage::versionText(*device.appVersionName, device.appVersionCode));

    // Toasts last 40 ms on the tests' clock: what was shown is caught as it is shown.
    QSignalSpy shown(app.overlay().toasts(), &ToastQueue::shown);
    QTest::mouseClick(about->updateCard(), Qt::LeftButton);
    QVERIFY(app.overlay().loading()->isOpen()); // while the service is asked
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().first().toString(), Texts::current().latest());
    QVERIFY(!app.overlay().loading()->isOpen());

    _sim->setUpdate(true, false, QStringLiteral("Faster connections."));
    QTest::mouseClick(about->updateCard(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()));
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QCOMPARE(dialog->okButton()->text(), Texts::current().updateNow());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.overlay().topLayer());
  }

  // "Update now" in the window: the release's notes, its package under the progress dialog, and
  // the checked package in the folder that opens.
  void updateNowDownloadsTheCheckedPackage()
  {
    BrowserStandIn fileManager;
    MainWindow &app = openAtHome();
    QTemporaryDir downloads;
    app.appState().userLogic()->updater().setDownloadFolder(downloads.path());
    app.navigator().replace(QStringLiteral("/about"));
    auto *about = page<AboutPage>();
    QVERIFY(about);
    _sim->setUpdate(true, false, QStringLiteral("Faster connections."));
    ServiceSimulator::Fault slow; // long enough to see the download under way
    slow.kind = ServiceSimulator::Fault::Delay;
    slow.delayMs = 600;
    _sim->setFault(ServiceSimulator::releasePackagePath(QStringLiteral("windows")), slow);
    QTest::mouseClick(about->updateCard(), Qt::LeftButton);
    const auto answer = [&](const QString &title) {
      AppDialog *dialog = nullptr;
      QTRY_VERIFY((dialog = qobject_cast<AppDialog *>(app.overlay().topLayer())) && dialog->accessibleName() == title);
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    };
    answer(Texts::current().newVersionTips());
    if (QTest::currentTestFailed()) return;
    answer(QStringLiteral("Velka VPN 9.9.0"));
    if (QTest::currentTestFailed()) return;
    ProgressDialog *progress = nullptr;
    QTRY_VERIFY((progress = qobject_cast<ProgressDialog *>(app.overlay().topLayer())));
    QVERIFY(progress->cancelButton());
    QCOMPARE(progress->bar()->accessibleName(), Texts::current().updateDownloading());
    answer(Texts::current().updateReady());
    QTRY_COMPARE(fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(downloads.path())});
    QVERIFY(QFileInfo::exists(QDir(downloads.path()).filePath(QStringLiteral("velka-9.9.0-windows-setup.exe"))));
  }
};

QTEST_MAIN(TestSettingAboutPagesWindow)
#include "test_setting_about_pages_window.moc"
