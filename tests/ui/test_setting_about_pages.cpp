/*
 * Drives the settings page by clicks and checks each outcome in the controller behind it and in
 * the row's text, and for the language also in the preferences. Sheets and dialogs are found as
 * the overlay's top layer, so each must be gone or replaced before the next one is looked up. The
 * controllers are made before the page that reads them. Effects that may arrive later are polled
 * with the QTRY macros. The version line is checked as a plain function, without a page.
 */
#include <QtTest>

#include <QtWidgets>

#include "control/base_url_check.h"
#include "control/locale_logic.h"
#include "l10n/texts.h"
#include "page/about_page.h"
#include "page/setting_page.h"
#include "page_test.h"
#include "state/prefs_store.h"
#include "ui/kit/card_button.h"
#include "ui/overlay/action_sheet.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/overlay_host.h"

// The settings page (the language, the backup address) and the about page's version line, by
// themselves. (The start-up switches and the update check: test_setting_about_pages_window.)
class TestSettingAboutPages : public PageTest
{
  Q_OBJECT

  // The settings page with what it asks: the interface language, stored as English before it is
  // read as at a start, and the base-URL check that keeps the backup address.
  SettingPage *showSettings()
  {
    // The order matters: the stored code has to be there when makeLocale() reads it, and the page
    // is built last, once both controllers exist.
    PrefsStore::putString(QStringLiteral("app_locale"), QStringLiteral("en"));
    context().makeLocale();
    context().makeBaseUrl();
    return show(new SettingPage(context()));
  }

private Q_SLOTS:
  void settingsLanguageSheet()
  {
    // Opens the sheet twice: first to cancel, then to choose Chinese, so the first half also shows
    // that opening the sheet does not change the language.
    SettingPage *settings = showSettings();
    QCOMPARE(settings->languageValue(), QStringLiteral("English"));

    // Cancel changes nothing.
    QTest::mouseClick(settings->languageRow(), Qt::LeftButton);
    // The cast gives null both when no layer is open and when it is of another type; the check
    // stops the test before the buttons are used.
    auto *sheet = qobject_cast<ActionSheet *>(context().overlay().topLayer());
    QVERIFY(sheet);
    // The position is part of the check, since the click further down chooses Chinese by index 0.
    QCOMPARE(sheet->actionButtons()[0]->text(), QStringLiteral("简体中文"));
    QCOMPARE(sheet->actionButtons()[1]->text(), QStringLiteral("English"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // The closed sheet must have left the overlay before the row is clicked again, or the next
    // lookup could find the old one.
    QTRY_VERIFY(!context().overlay().topLayer());
    QCOMPARE(context().localeLogic()->code(), QStringLiteral("en"));

    QTest::mouseClick(settings->languageRow(), Qt::LeftButton);
    // A new sheet; the pointer from the first opening must not be used any more.
    sheet = qobject_cast<ActionSheet *>(context().overlay().topLayer());
    QTest::mouseClick(sheet->actionButtons()[0], Qt::LeftButton);
    QTRY_COMPARE(context().localeLogic()->code(), QStringLiteral("cn"));
    QTRY_COMPARE(settings->languageValue(), QStringLiteral("简体中文"));
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QStringLiteral("cn"));
    QVERIFY(context().host.routes.isEmpty()); // the page stays
  }

  void settingsBackupDialog_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("refused"); // the dialog says why and gives the text back
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed") << "  https://backup.example.org  " << true << false << "https://backup.example.org";
    // Three spaces trim to nothing, and nothing is a valid entry: it removes the stored address
    // and the row goes back to its hint.
    QTest::newRow("spaces only clear it") << "   " << true << false << "";
    QTest::newRow("cancel keeps it") << "https://other.example.org" << false << false << "https://kept.example.org";
    QTest::newRow("plain http refused") << "http://backup.example.org" << true << true << "https://kept.example.org";
    QTest::newRow("no scheme refused") << "backup.example.org" << true << true << "https://kept.example.org";
    // The exception to the https rule: plain http is accepted when the host is the loopback
    // address.
    QTest::newRow("plain http to loopback taken") << "http://127.0.0.1:8443" << true << false << "http://127.0.0.1:8443";
  }

  void settingsBackupDialog()
  {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    SettingPage *settings = showSettings();
    BaseUrlCheck *baseUrl = context().baseUrlCheck();
    QCOMPARE(settings->backupValue(), Texts::current().enterIp()); // the hint while empty
    // An accepted address is reported by the return value; the stored one is polled for, as it may
    // follow later.
    QVERIFY(baseUrl->setBackUpDomain(QStringLiteral("https://kept.example.org")));
    QTRY_COMPARE(baseUrl->backUpDomain(), QStringLiteral("https://kept.example.org"));
    QCOMPARE(settings->backupValue(), QStringLiteral("https://kept.example.org"));

    QTest::mouseClick(settings->backupRow(), Qt::LeftButton);
    auto *dialog = qobject_cast<AppDialog *>(context().overlay().topLayer());
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("https://kept.example.org")); // pre-filled
    QCOMPARE(dialog->field()->placeholderText(), Texts::current().ip());
    // The address stays readable while it is typed, not masked like a password.
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Normal);
    dialog->field()->setText(typed);
    QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
    if (refused) {
      // The input dialog and the refusal are both AppDialogs. Having no field tells the refusal
      // apart, so this waits past the input dialog that may still be on top.
      QTRY_VERIFY(qobject_cast<AppDialog *>(context().overlay().topLayer()) &&
                  !qobject_cast<AppDialog *>(context().overlay().topLayer())->field());
      auto *why = qobject_cast<AppDialog *>(context().overlay().topLayer());
      QStringList texts;
      // All labels are collected, so the check does not depend on where the dialog puts its
      // reason; the joined texts show what was there if it fails.
      for (auto *label : why->findChildren<QLabel *>())
        texts << label->text();
      QVERIFY2(texts.contains(Texts::current().backupNeedsHttps()), qPrintable(texts.join(QStringLiteral(" | "))));
      QTest::mouseClick(why->okButton(), Qt::LeftButton);
      // The typed text comes back to be mended; cancelling keeps the stored address.
      QTRY_VERIFY(qobject_cast<AppDialog *>(context().overlay().topLayer()) &&
                  qobject_cast<AppDialog *>(context().overlay().topLayer())->field());
      auto *again = qobject_cast<AppDialog *>(context().overlay().topLayer());
      QCOMPARE(again->field()->text(), typed);
      QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
      QTRY_VERIFY(!context().overlay().topLayer());
    }
    QTRY_COMPARE(baseUrl->backUpDomain(), stored);
    // With "   " typed the stored address is empty and the row shows the hint; with a trimmed
    // address it shows the address without its spaces.
    QTRY_COMPARE(settings->backupValue(), stored.isEmpty() ? Texts::current().enterIp() : stored);
  }

  void aboutVersionLine_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("name and code") << "1.2.3" << qint64(45) << "v1.2.3 (45)";
    // -1 stands for a missing code in this table only; the test turns a negative number into an
    // empty optional before calling versionText().
    QTest::newRow("no code") << "1.2.3" << qint64(-1) << "v1.2.3";
  }

  void aboutVersionLine()
  {
    QFETCH(QString, name);
    QFETCH(qint64, code);
    QFETCH(QString, line);
    QCOMPARE(AboutPage::versionText(name, code < 0 ? std::nullopt : std::optional<qint64>(code)), line);
  }
};

QTEST_MAIN(TestSettingAboutPages)
#include "test_setting_about_pages.moc"
