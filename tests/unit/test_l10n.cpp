/*
 * Checks the interface texts in English and Chinese, from the Linguist source files through the
 * loaded tables to the accessors of Texts, and then the choice of language and the translation of
 * Chinese server texts. The source files are parsed here independently and serve as the reference
 * for what the accessors return. The loaded language is process-wide state, so a test that reads
 * texts first loads a language itself or lets LocaleLogic do it, and does not depend on what the
 * test before it left. Slots ending in _data fill the rows with which QtTest runs the slot of the
 * same name.
 */
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

#include "control/locale_logic.h"
#include "l10n/texts.h"
#include "state/prefs_store.h"
#include "test_support.h"
#include "text/backend_i18n.h"

namespace {

// Ties a key in the table to the accessor that should return its text, so a loop can check them
// all and report a failure by its key. Pairing a key with the wrong accessor shows up in
// everyAccessorReadsItsTable as soon as the two texts differ.
struct Accessor
{
  const char *key;
  // A pointer to a const member function without arguments, called as (s.*a.text)(). Accessors
  // that take a count or a formatted value do not fit this type, which is why they have tests of
  // their own.
  QString (Texts::*text)() const;
};

// Every fixed key, each with the accessor that reads it; tapMoreToLogs and the traffic texts take
// what they show and are apart.
// clang-format off
const Accessor kAccessors[] = {
  {"minimise", &Texts::minimise},
  {"close", &Texts::close},
  {"back", &Texts::back},
  {"aboutUs", &Texts::aboutUs}, {"accountNotEmpty", &Texts::accountNotEmpty}, {"alipay", &Texts::alipay}, {"appName", &Texts::appName},
  {"autoScrollOff", &Texts::autoScrollOff}, {"autoScrollOn", &Texts::autoScrollOn}, {"backup", &Texts::backup}, {"backUpAddress", &Texts::backUpAddress},
  {"backupNeedsHttps", &Texts::backupNeedsHttps},
  {"blackMemberPrefix", &Texts::blackMemberPrefix}, {"buyTips", &Texts::buyTips}, {"cancel", &Texts::cancel}, {"checkUpdate", &Texts::checkUpdate},
  {"clearLogs", &Texts::clearLogs}, {"confirm", &Texts::confirm}, {"confirmClearLogs", &Texts::confirmClearLogs}, {"connectOff", &Texts::connectOff}, {"connectFailed", &Texts::connectFailed}, {"viewLog", &Texts::viewLog},
  {"connectOn", &Texts::connectOn}, {"contactShort", &Texts::contactShort}, {"copy", &Texts::copy}, {"copyAllLogs", &Texts::copyAllLogs},
  {"copySuccess", &Texts::copySuccess}, {"debugLogTitle", &Texts::debugLogTitle}, {"deleteAccount", &Texts::deleteAccount},
  {"deleteAccountTIps", &Texts::deleteAccountTIps}, {"deleteDevice", &Texts::deleteDevice}, {"deviceCount", &Texts::deviceCount},
  {"deviceId", &Texts::deviceId}, {"deviceUnit", &Texts::deviceUnit}, {"enterAccount", &Texts::enterAccount}, {"enterDebug", &Texts::enterDebug},
  {"enterIp", &Texts::enterIp}, {"enterPassword", &Texts::enterPassword}, {"expired", &Texts::expired}, {"expiredTime", &Texts::expiredTime},
  {"expireMessage", &Texts::expireMessage}, {"expireSuffix", &Texts::expireSuffix}, {"expireTitle", &Texts::expireTitle}, {"freeVIP", &Texts::freeVIP},
  {"globalMode", &Texts::globalMode}, {"goldMemberPrefix", &Texts::goldMemberPrefix}, {"guestCountdown", &Texts::guestCountdown},
  {"haveAccount", &Texts::haveAccount}, {"ip", &Texts::ip}, {"kickOut", &Texts::kickOut}, {"langChinese", &Texts::langChinese},
  {"langEnglish", &Texts::langEnglish}, {"language", &Texts::language}, {"latest", &Texts::latest}, {"locationSvipOnly", &Texts::locationSvipOnly},
  {"logCleared", &Texts::logCleared}, {"logCopied", &Texts::logCopied}, {"logIssueCannotConnect", &Texts::logIssueCannotConnect},
  {"logIssueNoInternet", &Texts::logIssueNoInternet}, {"logIssueSlow", &Texts::logIssueSlow}, {"logIssueUnstable", &Texts::logIssueUnstable},
  {"logoutAccount", &Texts::logoutAccount}, {"longTime", &Texts::longTime}, {"menuHome", &Texts::menuHome}, {"menuLocation", &Texts::menuLocation},
  {"menuLog", &Texts::menuLog}, {"menuMsg", &Texts::menuMsg}, {"menuService", &Texts::menuService}, {"menuShare", &Texts::menuShare},
  {"modeDesc", &Texts::modeDesc}, {"modifyPassword", &Texts::modifyPassword}, {"networkPrefix", &Texts::networkPrefix},
  {"newVersionTips", &Texts::newVersionTips}, {"noLogsHint", &Texts::noLogsHint}, {"noPlans", &Texts::noPlans}, {"ok", &Texts::ok},
  {"okGood", &Texts::okGood}, {"online", &Texts::online}, {"otherDeviceMsg", &Texts::otherDeviceMsg}, {"otherDeviceTitle", &Texts::otherDeviceTitle},
  {"password", &Texts::password}, {"passwordNotEmpty", &Texts::passwordNotEmpty}, {"passwordRequired", &Texts::passwordRequired}, {"pay", &Texts::pay},
  {"payBrowserTips", &Texts::payBrowserTips}, {"payBuyDesc", &Texts::payBuyDesc}, {"peopleUnit", &Texts::peopleUnit}, {"privacy", &Texts::privacy},
  {"qrSaveFailed", &Texts::qrSaveFailed}, {"quitApp", &Texts::quitApp}, {"rechargeTipsShort", &Texts::rechargeTipsShort},
  {"refreshLogs", &Texts::refreshLogs}, {"reg", &Texts::reg},
  {"renew", &Texts::renew}, {"reportFailed", &Texts::reportFailed}, {"reportLog", &Texts::reportLog}, {"reportLogDesc", &Texts::reportLogDesc},
  {"reportLogHint", &Texts::reportLogHint}, {"reportLogTitle", &Texts::reportLogTitle}, {"reportNoLog", &Texts::reportNoLog},
  {"reportRemark", &Texts::reportRemark}, {"reportSubmit", &Texts::reportSubmit}, {"reportSuccess", &Texts::reportSuccess}, {"self", &Texts::self},
  {"setSuccess", &Texts::setSuccess}, {"settings", &Texts::settings}, {"shareLink", &Texts::shareLink}, {"shareNum", &Texts::shareNum},
  {"shareQrCode", &Texts::shareQrCode}, {"shareVip", &Texts::shareVip}, {"showWindow", &Texts::showWindow}, {"sign", &Texts::sign},
  {"signInOrUp", &Texts::signInOrUp}, {"sigout", &Texts::sigout}, {"slogan", &Texts::slogan}, {"smartMode", &Texts::smartMode},
  {"startFailedOtherVpn", &Texts::startFailedOtherVpn}, {"statusConnecting", &Texts::statusConnecting},
  {"statusDisconnecting", &Texts::statusDisconnecting}, {"statusReconnecting", &Texts::statusReconnecting}, {"showPassword", &Texts::showPassword}, {"accountTitle", &Texts::accountTitle}, {"unreadMessages", &Texts::unreadMessages}, {"loading", &Texts::loading}, {"browserUnavailable", &Texts::browserUnavailable}, {"payNoAddress", &Texts::payNoAddress}, {"updateDownloading", &Texts::updateDownloading}, {"updateFeedUnreadable", &Texts::updateFeedUnreadable}, {"updateNotListed", &Texts::updateNotListed}, {"updateRefused", &Texts::updateRefused}, {"updateDownloadFailed", &Texts::updateDownloadFailed}, {"updateStorageFailed", &Texts::updateStorageFailed}, {"updateNotGenuine", &Texts::updateNotGenuine}, {"updateReady", &Texts::updateReady}, {"svip", &Texts::svip}, {"terms", &Texts::terms}, {"tips", &Texts::tips},
  {"unitDay", &Texts::unitDay}, {"unitHour", &Texts::unitHour}, {"unitMinute", &Texts::unitMinute}, {"updateNow", &Texts::updateNow},
  {"upgradeSvip", &Texts::upgradeSvip}, {"username", &Texts::username}, {"usernameRequired", &Texts::usernameRequired}, {"vip", &Texts::vip},
  {"vipExpired", &Texts::vipExpired}, {"vipTipsDesc", &Texts::vipTipsDesc}, {"vpnAuthFailed", &Texts::vpnAuthFailed}, {"vpnDesc", &Texts::vpnDesc},
  {"wxpay", &Texts::wxpay},
  {"startAtLogin", &Texts::startAtLogin}, {"startAtLoginDesc", &Texts::startAtLoginDesc}, {"startAtLoginFailed", &Texts::startAtLoginFailed},
  {"connectAtStart", &Texts::connectAtStart}, {"connectAtStartDesc", &Texts::connectAtStartDesc},
  {"statusConnected", &Texts::statusConnected},
  {"statusDisconnected", &Texts::statusDisconnected},
  {"tunnelLostTitle", &Texts::tunnelLostTitle},
  {"tunnelLostCoreEnded", &Texts::tunnelLostCoreEnded},
  {"tunnelLostOtherVpn", &Texts::tunnelLostOtherVpn},
};
// clang-format on

// Each key's text as the Linguist file gives it; keys that come twice, and a file that cannot be
// read, go to problems.
std::map<QString, QString> readTable(const QString &path, QStringList *problems)
{
  // An ordered map keeps one text for a key and lets the tests look a key up directly. When the
  // file cannot be opened the table comes back empty, so callers must also check problems to tell
  // that from a file without messages.
  std::map<QString, QString> table;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    problems->append(QStringLiteral("(cannot open %1)").arg(path));
    return table;
  }
  QXmlStreamReader xml(&file);
  QString id;
  // atEnd() also turns true after a parse error, so a broken file ends the loop instead of
  // repeating it. The id is taken from the message element and kept until the translation element
  // inside it arrives; other elements are passed over. emplace keeps the first text of a repeated
  // key and returns false in second, which puts the key into problems. A message without a
  // translation element adds nothing and later shows as a missing key.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("message"))
      id = xml.attributes().value(QLatin1String("id")).toString();
    else if (xml.name() == QLatin1String("translation") && !table.emplace(id, xml.readElementText()).second)
      problems->append(id);
  }
  // Besides malformed XML this catches a translation with child elements, such as plural forms,
  // because readElementText() by default raises an error on them. What was read before the error
  // stays in the table, so the entry in problems is what marks it as incomplete.
  if (xml.hasError()) problems->append(QStringLiteral("(unreadable: %1)").arg(xml.errorString()));
  return table;
}

// Gives the path of the source file, not of a compiled table: "cn" leads to the file ending in
// _cn.ts. The directory macro must expand to a string literal, as it is joined to the next literal
// at compile time.
QString tablePath(const char *language)
{
  return QStringLiteral(VELKA_L10N_SOURCE_DIR "/velka_%1.ts").arg(QLatin1String(language));
}

} // namespace

class TestL10n : public QObject
{
  Q_OBJECT

private slots:
  // Compares the keys of each source file with one expected list, so a key that is missing, added
  // or misspelled in just one language fails, and so does one changed in both files but not here.
  void bothTablesHoldTheSameKeys()
  {
    // These keys have no entry in kAccessors and are therefore named by hand. A new key must go
    // either here or into kAccessors, and into both source files.
    QStringList keys{QStringLiteral("coreStartFailed"), QStringLiteral("coreStartTimedOut"),  QStringLiteral("tunnelServiceDown"),
                     QStringLiteral("tapMoreToLogs"),   QStringLiteral("trafficSpoken"),      QStringLiteral("trafficTime"),
                     QStringLiteral("trafficTotals"),   QStringLiteral("updateInstallByHand")};
    for (const Accessor &a : kAccessors)
      keys.append(QLatin1String(a.key));
    // Both lists are sorted before they are compared, since QCOMPARE on lists checks them position
    // by position.
    keys.sort();
    // The eight keys named above and the 160 in kAccessors make 168. The fixed number makes an
    // accidental loss of an entry visible, and it has to change together with the lists.
    QCOMPARE(keys.size(), 168);
    // removeDuplicates() returns how many entries it took out, so 0 means that no key is listed
    // twice, neither within kAccessors nor in both places.
    QCOMPARE(keys.removeDuplicates(), 0);
    // Only the units after a count are empty, in English: "Devices 3", but "设备数量 3台".
    const QStringList emptyInEnglish{QStringLiteral("deviceUnit"), QStringLiteral("peopleUnit")};
    for (const char *language : {"en", "cn"}) {
      QStringList problems;
      const auto table = readTable(tablePath(language), &problems);
      QStringList inTable, empty;
      for (const auto &[key, text] : table) {
        inTable.append(key);
        if (text.isEmpty()) empty.append(key);
      }
      inTable.sort();
      // Checked before the keys, because an unreadable file would otherwise appear only as a long
      // list of missing keys. QCOMPARE leaves the test function on failure, so a fault in "en"
      // also ends the run before "cn".
      QCOMPARE(problems, QStringList());
      QCOMPARE(inTable, keys);
      // An empty text elsewhere would mean an untranslated key. In Chinese no text may be empty;
      // in English exactly the two units must be, so giving one of them a text fails as well.
      QCOMPARE(empty, QLatin1String(language) == QLatin1String("en") ? emptyInEnglish : QStringList());
    }
  }

  // The compiled tables reach every accessor, under its own key, in both languages.
  void everyAccessorReadsItsTable()
  {
    for (const char *language : {"en", "cn"}) {
      QStringList problems;
      const auto table = readTable(tablePath(language), &problems);
      QCOMPARE(problems, QStringList());
      // Loads without a directory, so the default tables are used, while the expected texts come
      // from the source files. A compiled table that lags behind its source therefore fails here.
      const Texts &s = Texts::load(QLatin1String(language));
      // Collecting the keys first and comparing once names every mismatch of a language in one
      // run, where a QCOMPARE inside the loop would stop at the first.
      QStringList wrong;
      for (const Accessor &a : kAccessors) {
        const auto it = table.find(QLatin1String(a.key));
        // The end() check comes first because it->second may not be read without a match. The
        // comparison is exact, so deviceUnit in English has to return its empty text and not the
        // key or the Chinese unit.
        if (it == table.end() || (s.*a.text)() != it->second) wrong.append(QLatin1String(a.key));
      }
      QCOMPARE(wrong, QStringList());
    }
  }

  void tapMoreToLogs_data()
  {
    // The values of a row are matched to the columns by position, and QFETCH finds them by column
    // name and type. QtTest turns a plain literal into a QString from UTF-8, which suits both the
    // QString columns and the Chinese texts.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << "en" << 3 << "Tap 3 more times to view logs";
    // The sentence has one form for any count, so 1 also gives "1 more times".
    QTest::newRow("English, one left") << "en" << 1 << "Tap 1 more times to view logs";
    QTest::newRow("Chinese") << "cn" << 3 << "再点击3次查看日志";
  }
  void tapMoreToLogs()
  {
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, expected);
    Texts::load(language);
    // Reads through current() instead of the reference that load() returns, which shows that
    // loading alone switches the shared texts.
    QCOMPARE(Texts::current().tapMoreToLogs(count), expected);
  }

  // The home page's traffic line read aloud, with what it shows put in its place.
  void trafficTexts_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("totals");
    QTest::newRow("English") << "en"
                             << "Connected for 00:12:05. Upload 1.2 MB/s, download 8.4 MB/s."
                             << "Connected for 00:12:05."
                             << "This session: 12.3 MB sent, 456 MB received";
    QTest::newRow("Chinese") << "cn"
                             << "已连接 00:12:05。上传 1.2 MB/s，下载 8.4 MB/s。"
                             << "已连接 00:12:05。"
                             << "本次连接：已发送 12.3 MB，已接收 456 MB";
  }
  void trafficTexts()
  {
    QFETCH(QString, language);
    QFETCH(QString, spoken);
    QFETCH(QString, time);
    QFETCH(QString, totals);
    const Texts &s = Texts::load(language);
    // The values arrive already formatted and must appear unchanged. Upload and download differ,
    // 1.2 and 8.4 MB/s, so placeholders in the wrong order would be noticed.
    QCOMPARE(s.trafficSpoken(QStringLiteral("00:12:05"), QStringLiteral("1.2 MB/s"), QStringLiteral("8.4 MB/s")), spoken);
    QCOMPARE(s.trafficTime(QStringLiteral("00:12:05")), time);
    QCOMPARE(s.trafficTotals(QStringLiteral("12.3 MB"), QStringLiteral("456 MB")), totals);
  }

  // Every row starts from the Chinese texts, so it also shows what a switch away from them leaves.
  void loadingALanguage_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tableDir");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("connectOn");
    QTest::addColumn<QString>("connectOff");
    const QString builtIn = QStringLiteral(":/l10n");
    QTest::newRow("English") << "en" << builtIn << "en"
                             << "Connect"
                             << "Disconnect";
    QTest::newRow("Chinese") << "cn" << builtIn << "cn"
                             << "开启维卡"
                             << "关闭维卡";
    // The name is normalised, "EN-us" becoming "en_US", and the texts come from the plain English
    // table.
    QTest::newRow("country served by its language") << "EN-us" << builtIn << "en_US"
                                                    << "Connect"
                                                    << "Disconnect";
    // The reported locale stays "fr" although the texts are English: localeName() tells what was
    // asked for, not which table served it.
    QTest::newRow("language without a table") << "fr" << builtIn << "fr"
                                              << "Connect"
                                              << "Disconnect";
    // The Chinese table answers to "cn" only, so the usual locale name zh_CN falls back to
    // English. Code that starts from a system locale has to map it first, as LocaleLogic does in
    // languageChoice.
    QTest::newRow("zh is not the cn table") << "zh_CN" << builtIn << "zh_CN"
                                            << "Connect"
                                            << "Disconnect";
    // Fallback works key by key. This table has its own connectOn, "开启", but no connectOff, so
    // that one text is English; the Chinese one loaded just before must not remain.
    QTest::newRow("key missing from the Chinese table") << "cn"
                                                        << ":/fixtures/l10n"
                                                        << "cn"
                                                        << "开启"
                                                        << "Disconnect";
  }
  void loadingALanguage()
  {
    QFETCH(QString, name);
    QFETCH(QString, tableDir);
    QFETCH(QString, localeName);
    QFETCH(QString, connectOn);
    QFETCH(QString, connectOff);
    const Texts &before = Texts::load(QStringLiteral("cn"));
    const Texts &s = Texts::load(name, tableDir);
    QCOMPARE(Texts::localeName(), localeName);
    QCOMPARE(s.connectOn(), connectOn);
    QCOMPARE(s.connectOff(), connectOff);
    // The language is process-wide: an accessor obtained earlier reads the new texts too.
    QCOMPARE(before.connectOn(), connectOn);
  }

  void languageChoice_data()
  {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("stored"); // null: no entry
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("materialLocale");
    // Without a stored choice only the English system among these rows leads to "en"; German and
    // Japanese ones get "cn", like the Chinese one. The Material locale follows the code, with
    // "cn" turned into "zh".
    QTest::newRow("first start, English system") << "en_US" << QString() << "en"
                                                 << "en";
    QTest::newRow("first start, Chinese system") << "zh_CN" << QString() << "cn"
                                                 << "zh";
    QTest::newRow("first start, German system") << "de_DE" << QString() << "cn"
                                                << "zh";
    QTest::newRow("first start, Japanese system") << "ja_JP" << QString() << "cn"
                                                  << "zh";
    QTest::newRow("English chosen, Chinese system") << "zh_CN"
                                                    << "en"
                                                    << "en"
                                                    << "en";
    QTest::newRow("Chinese chosen, English system") << "en_GB"
                                                    << "cn"
                                                    << "cn"
                                                    << "zh";
    // Only a stored "en" or "cn" counts in these rows. Anything else is treated like no entry, so
    // the English system decides and the result is "en".
    QTest::newRow("stored zh is no choice") << "en_US"
                                            << "zh"
                                            << "en"
                                            << "en";
    QTest::newRow("stored empty text is no choice") << "en_US"
                                                    << ""
                                                    << "en"
                                                    << "en";
  }
  void languageChoice()
  {
    QFETCH(QString, system);
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(QString, materialLocale);
    TempConfigHome home;
    await(PrefsStore::getInstance());
    // Tests for null and not for empty, so that the row with the empty text really writes an
    // entry. The entry is written before the LocaleLogic is built, as it would be at a program
    // start.
    if (!stored.isNull()) PrefsStore::putString(QStringLiteral("app_locale"), stored);
    LocaleLogic logic([system] { return QLocale(system); });
    QCOMPARE(logic.code(), code);
    QCOMPARE(logic.materialLocale(), materialLocale);
    // No language is loaded in this test, so the match shows that LocaleLogic itself brought the
    // texts to the code it reports.
    QCOMPARE(Texts::localeName(), code);
  }

  void choiceSwitchesTextsAndIsKept()
  {
    TempConfigHome home;
    await(PrefsStore::getInstance());
    QLocale system(QStringLiteral("zh_CN"));
    // Captures system by reference, so the assignment further down changes what logic sees. A copy
    // would keep answering zh_CN.
    LocaleLogic logic([&system] { return system; });
    QSignalSpy changed(&logic, &LocaleLogic::changed);
    QCOMPARE(logic.code(), QStringLiteral("cn"));
    QCOMPARE(Texts::current().connectOn(), QStringLiteral("开启维卡"));

    // Without a choice the system language is read anew each time.
    system = QLocale(QStringLiteral("en_US"));
    QCOMPARE(logic.code(), QStringLiteral("en"));

    // "zh" is a Material locale but not a code of this program. It is ignored entirely: no signal
    // and no stored entry, so the system language still decides.
    logic.setCode(QStringLiteral("zh"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QString());

    logic.setCode(QStringLiteral("cn"));
    QCOMPARE(changed.count(), 1);
    // The system is en_US by now, so "cn" can only come from the choice just made.
    QCOMPARE(logic.code(), QStringLiteral("cn"));
    QCOMPARE(Texts::current().connectOn(), QStringLiteral("开启维卡"));

    logic.setCode(QStringLiteral("en"));
    logic.setCode(QStringLiteral("en"));
    // One signal from "cn" and two from "en" make 3: setting the code that is already in use still
    // emits changed.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(Texts::current().connectOn(), QStringLiteral("Connect"));

    // The next start, on a Chinese system, reads the choice back from the file.
    PrefsStore::close();
    await(PrefsStore::getInstance());
    // The Chinese system is deliberate: without the stored choice it would give "cn", so "en"
    // proves that the entry was read.
    LocaleLogic next([] { return QLocale(QStringLiteral("zh_CN")); });
    QCOMPARE(next.code(), QStringLiteral("en"));
  }

  // The rows fix how known Chinese fragments are replaced inside a longer text while the rest
  // stays as it is.
  void toEnglish_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole text") << "自动匹配"
                                << "Auto match";
    // 印度尼西亚 begins with 印度, so replacing the shorter name first would leave 尼西亚 behind.
    QTest::newRow("longest fragment first") << "印度尼西亚 01"
                                            << "Indonesia 01";
    QTest::newRow("full-width brackets") << "（推荐线路）"
                                         << "(Recommended)";
    QTest::newRow("no blank added") << "香港01"
                                    << "Hong Kong01";
    // A fragment without a translation, here 原生, stays Chinese, while the parts around it and the
    // brackets are still converted.
    QTest::newRow("several fragments") << "美国 洛杉矶（原生IP）"
                                       << "United States Los Angeles(原生IP)";
    // The price is rebuilt with fixed spacing: blanks around the slash go, and one stands between
    // currency and amount. The next row reaches the same form from "USD1.5/天", where that blank
    // has to be added, and keeps the leading 约.
    QTest::newRow("price per day") << "折合 USD 0.12 / 天"
                                   << "≈ USD 0.12/day";
    QTest::newRow("price per day, no blanks") << "约折合USD1.5/天"
                                              << "约≈ USD 1.5/day";
    QTest::newRow("no fragment") << "Tokyo 3 [IPLC]"
                                 << "Tokyo 3 [IPLC]";
  }
  void toEnglish()
  {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(BackendI18n::toEnglish(text), expected);
  }

  void backendTextFollowsLanguage_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << "en"
                             << "香港01"
                             << "Hong Kong01";
    QTest::newRow("Chinese") << "cn"
                             << "香港01"
                             << "香港01";
    QTest::newRow("empty, English") << "en"
                                    << ""
                                    << "";
    QTest::newRow("empty, Chinese") << "cn"
                                    << ""
                                    << "";
  }
  void backendTextFollowsLanguage()
  {
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // BackendI18n::of() takes only the text, so the language has to be loaded before the call. In
    // English "香港01" then gives the same result as toEnglish(), and in Chinese it passes through
    // unchanged.
    Texts::load(language);
    QCOMPARE(BackendI18n::of(text), expected);
  }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestL10n)
#include "test_l10n.moc"
