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

// The settings page (the language, the switches, the backup address) and the about page.
class TestSettingAboutPagesWindow : public ShellTest
{
  Q_OBJECT

private Q_SLOTS:
  void init() { initShell(); }

  void settingsLanguageSheet()
  {
    MainWindow &app = openAtHome();
    app.navigator().replace(QStringLiteral("/setting"));
    auto *settings = page<SettingPage>();
    QVERIFY(settings);
    QCOMPARE(settings->languageValue(), QStringLiteral("English"));

    // Cancel changes nothing.
    QTest::mouseClick(settings->languageRow(), Qt::LeftButton);
    auto *sheet = qobject_cast<ActionSheet *>(app.overlay().topLayer());
    QVERIFY(sheet);
    QCOMPARE(sheet->actionButtons()[0]->text(), QStringLiteral("简体中文"));
    QCOMPARE(sheet->actionButtons()[1]->text(), QStringLiteral("English"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.overlay().topLayer());
    QCOMPARE(app.appState().localeLogic()->code(), QStringLiteral("en"));

    QTest::mouseClick(page<SettingPage>()->languageRow(), Qt::LeftButton);
    sheet = qobject_cast<ActionSheet *>(app.overlay().topLayer());
    QTest::mouseClick(sheet->actionButtons()[0], Qt::LeftButton);
    QTRY_COMPARE(app.appState().localeLogic()->code(), QStringLiteral("cn"));
    QTRY_COMPARE(page<SettingPage>() ? page<SettingPage>()->languageValue() : QString(), QStringLiteral("简体中文"));
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QStringLiteral("cn"));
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
    QVERIFY(Profile::data().startAtLogin);

    // Removed by hand: the page, opened again, reads it as off, and so does the profile.
    QVERIFY(QFile::remove(entry));
    app.navigator().replace(QStringLiteral("/about"));
    app.navigator().replace(QStringLiteral("/setting"));
    login = page<SettingPage>()->startAtLoginRow();
    QVERIFY(!login->isOn());
    QVERIFY(!Profile::data().startAtLogin);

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
    QTest::newRow("plain http to loopback taken") << "http://127.0.0.1:8443" << true << false << "http://127.0.0.1:8443";
  }

  void settingsBackupDialog()
  {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    MainWindow &app = openAtHome();
    BaseUrlCheck *baseUrl = app.appState().baseUrlCheck();
    app.navigator().replace(QStringLiteral("/setting"));
    QCOMPARE(page<SettingPage>()->backupValue(), Texts::current().enterIp()); // the hint while empty
    QVERIFY(baseUrl->setBackUpDomain(QStringLiteral("https://kept.example.org")));
    QTRY_COMPARE(baseUrl->backUpDomain(), QStringLiteral("https://kept.example.org"));
    QCOMPARE(page<SettingPage>()->backupValue(), QStringLiteral("https://kept.example.org"));

    QTest::mouseClick(page<SettingPage>()->backupRow(), Qt::LeftButton);
    auto *dialog = qobject_cast<AppDialog *>(app.overlay().topLayer());
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("https://kept.example.org")); // pre-filled
    QCOMPARE(dialog->field()->placeholderText(), Texts::current().ip());
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Normal);
    dialog->field()->setText(typed);
    QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
    if (refused) {
      QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()) && !qobject_cast<AppDialog *>(app.overlay().topLayer())->field());
      auto *why = qobject_cast<AppDialog *>(app.overlay().topLayer());
      QStringList texts;
      for (auto *label : why->findChildren<QLabel *>())
        texts << label->text();
      QVERIFY2(texts.contains(Texts::current().backupNeedsHttps()), qPrintable(texts.join(QStringLiteral(" | "))));
      QTest::mouseClick(why->okButton(), Qt::LeftButton);
      // The typed text comes back to be mended; cancelling keeps the stored address.
      QTRY_VERIFY(qobject_cast<AppDialog *>(app.overlay().topLayer()) && qobject_cast<AppDialog *>(app.overlay().topLayer())->field());
      auto *again = qobject_cast<AppDialog *>(app.overlay().topLayer());
      QCOMPARE(again->field()->text(), typed);
      QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
      QTRY_VERIFY(!app.overlay().topLayer());
    }
    QTRY_COMPARE(baseUrl->backUpDomain(), stored);
    QTRY_COMPARE(page<SettingPage>()->backupValue(), stored.isEmpty() ? Texts::current().enterIp() : stored);
  }

  void aboutVersionLine_data()
  {
    QTest::addColumn<QString>("name");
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
    MainWindow &app = openAtHome();
    app.navigator().replace(QStringLiteral("/about"));
    auto *about = page<AboutPage>();
    QVERIFY(about);
    const DeviceResp &device = Profile::data().userDevice;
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
};

QTEST_MAIN(TestSettingAboutPagesWindow)
#include "test_setting_about_pages_window.moc"
