#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

#include "l10n/s.h"
#include "logic/locale_logic.h"
#include "state/prefs_store.h"
#include "test_support.h"
#include "text/backend_i18n.h"

namespace {

struct Accessor
{
  const char *key;
  QString (S::*text)() const;
};

// Every fixed key, each with the accessor that reads it; tapMoreToLogs and the traffic texts take
// what they show and are apart.
// clang-format off
const Accessor kAccessors[] = {
  {"minimise", &S::minimise},
  {"close", &S::close},
  {"back", &S::back},
  {"aboutUs", &S::aboutUs}, {"accountNotEmpty", &S::accountNotEmpty}, {"alipay", &S::alipay}, {"appName", &S::appName},
  {"autoScrollOff", &S::autoScrollOff}, {"autoScrollOn", &S::autoScrollOn}, {"backup", &S::backup}, {"backUpAddress", &S::backUpAddress},
  {"backupNeedsHttps", &S::backupNeedsHttps},
  {"blackMemberPrefix", &S::blackMemberPrefix}, {"buyTips", &S::buyTips}, {"cancel", &S::cancel}, {"checkUpdate", &S::checkUpdate},
  {"clearLogs", &S::clearLogs}, {"confirm", &S::confirm}, {"confirmClearLogs", &S::confirmClearLogs}, {"connectOff", &S::connectOff}, {"connectFailed", &S::connectFailed}, {"viewLog", &S::viewLog},
  {"connectOn", &S::connectOn}, {"contactShort", &S::contactShort}, {"copy", &S::copy}, {"copyAllLogs", &S::copyAllLogs},
  {"copySuccess", &S::copySuccess}, {"debugLogTitle", &S::debugLogTitle}, {"deleteAccount", &S::deleteAccount},
  {"deleteAccountTIps", &S::deleteAccountTIps}, {"deleteDevice", &S::deleteDevice}, {"deviceCount", &S::deviceCount},
  {"deviceId", &S::deviceId}, {"deviceUnit", &S::deviceUnit}, {"enterAccount", &S::enterAccount}, {"enterDebug", &S::enterDebug},
  {"enterIp", &S::enterIp}, {"enterPassword", &S::enterPassword}, {"expired", &S::expired}, {"expiredTime", &S::expiredTime},
  {"expireMessage", &S::expireMessage}, {"expireSuffix", &S::expireSuffix}, {"expireTitle", &S::expireTitle}, {"freeVIP", &S::freeVIP},
  {"globalMode", &S::globalMode}, {"goldMemberPrefix", &S::goldMemberPrefix}, {"guestCountdown", &S::guestCountdown},
  {"haveAccount", &S::haveAccount}, {"ip", &S::ip}, {"kickOut", &S::kickOut}, {"langChinese", &S::langChinese},
  {"langEnglish", &S::langEnglish}, {"language", &S::language}, {"latest", &S::latest}, {"locationSvipOnly", &S::locationSvipOnly},
  {"logCleared", &S::logCleared}, {"logCopied", &S::logCopied}, {"logIssueCannotConnect", &S::logIssueCannotConnect},
  {"logIssueNoInternet", &S::logIssueNoInternet}, {"logIssueSlow", &S::logIssueSlow}, {"logIssueUnstable", &S::logIssueUnstable},
  {"logoutAccount", &S::logoutAccount}, {"longTime", &S::longTime}, {"menuHome", &S::menuHome}, {"menuLocation", &S::menuLocation},
  {"menuLog", &S::menuLog}, {"menuMsg", &S::menuMsg}, {"menuService", &S::menuService}, {"menuShare", &S::menuShare},
  {"modeDesc", &S::modeDesc}, {"modifyPassword", &S::modifyPassword}, {"networkPrefix", &S::networkPrefix},
  {"newVersionTips", &S::newVersionTips}, {"noLogsHint", &S::noLogsHint}, {"noPlans", &S::noPlans}, {"ok", &S::ok},
  {"okGood", &S::okGood}, {"online", &S::online}, {"otherDeviceMsg", &S::otherDeviceMsg}, {"otherDeviceTitle", &S::otherDeviceTitle},
  {"password", &S::password}, {"passwordNotEmpty", &S::passwordNotEmpty}, {"passwordRequired", &S::passwordRequired}, {"pay", &S::pay},
  {"payBrowserTips", &S::payBrowserTips}, {"payBuyDesc", &S::payBuyDesc}, {"peopleUnit", &S::peopleUnit}, {"privacy", &S::privacy},
  {"qrSaveFailed", &S::qrSaveFailed}, {"quitApp", &S::quitApp}, {"rechargeTipsShort", &S::rechargeTipsShort},
  {"refreshLogs", &S::refreshLogs}, {"reg", &S::reg},
  {"renew", &S::renew}, {"reportFailed", &S::reportFailed}, {"reportLog", &S::reportLog}, {"reportLogDesc", &S::reportLogDesc},
  {"reportLogHint", &S::reportLogHint}, {"reportLogTitle", &S::reportLogTitle}, {"reportNoLog", &S::reportNoLog},
  {"reportRemark", &S::reportRemark}, {"reportSubmit", &S::reportSubmit}, {"reportSuccess", &S::reportSuccess}, {"self", &S::self},
  {"setSuccess", &S::setSuccess}, {"settings", &S::settings}, {"shareLink", &S::shareLink}, {"shareNum", &S::shareNum},
  {"shareQrCode", &S::shareQrCode}, {"shareVip", &S::shareVip}, {"showWindow", &S::showWindow}, {"sign", &S::sign},
  {"signInOrUp", &S::signInOrUp}, {"sigout", &S::sigout}, {"slogan", &S::slogan}, {"smartMode", &S::smartMode},
  {"startFailedOtherVpn", &S::startFailedOtherVpn}, {"statusConnecting", &S::statusConnecting},
  {"statusDisconnecting", &S::statusDisconnecting}, {"statusReconnecting", &S::statusReconnecting}, {"showPassword", &S::showPassword}, {"accountTitle", &S::accountTitle}, {"unreadMessages", &S::unreadMessages}, {"loading", &S::loading}, {"browserUnavailable", &S::browserUnavailable}, {"payNoAddress", &S::payNoAddress}, {"svip", &S::svip}, {"terms", &S::terms}, {"tips", &S::tips},
  {"unitDay", &S::unitDay}, {"unitHour", &S::unitHour}, {"unitMinute", &S::unitMinute}, {"updateNow", &S::updateNow},
  {"upgradeSvip", &S::upgradeSvip}, {"username", &S::username}, {"usernameRequired", &S::usernameRequired}, {"vip", &S::vip},
  {"vipExpired", &S::vipExpired}, {"vipTipsDesc", &S::vipTipsDesc}, {"vpnAuthFailed", &S::vpnAuthFailed}, {"vpnDesc", &S::vpnDesc},
  {"wxpay", &S::wxpay},
  {"startAtLogin", &S::startAtLogin}, {"startAtLoginDesc", &S::startAtLoginDesc}, {"startAtLoginFailed", &S::startAtLoginFailed},
  {"connectAtStart", &S::connectAtStart}, {"connectAtStartDesc", &S::connectAtStartDesc},
  {"statusConnected", &S::statusConnected},
  {"statusDisconnected", &S::statusDisconnected},
  {"tunnelLostTitle", &S::tunnelLostTitle},
  {"tunnelLostCoreEnded", &S::tunnelLostCoreEnded},
  {"tunnelLostOtherVpn", &S::tunnelLostOtherVpn},
};
// clang-format on

// Each key's text as the Linguist file gives it; keys that come twice, and a file that cannot be
// read, go to problems.
std::map<QString, QString> readTable(const QString &path, QStringList *problems)
{
  std::map<QString, QString> table;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    problems->append(QStringLiteral("(cannot open %1)").arg(path));
    return table;
  }
  QXmlStreamReader xml(&file);
  QString id;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("message"))
      id = xml.attributes().value(QLatin1String("id")).toString();
    else if (xml.name() == QLatin1String("translation") && !table.emplace(id, xml.readElementText()).second)
      problems->append(id);
  }
  if (xml.hasError()) problems->append(QStringLiteral("(unreadable: %1)").arg(xml.errorString()));
  return table;
}

QString tablePath(const char *language)
{
  return QStringLiteral(VELKA_L10N_SOURCE_DIR "/velka_%1.ts").arg(QLatin1String(language));
}

} // namespace

class TestL10n : public QObject
{
  Q_OBJECT

private slots:
  void bothTablesHoldTheSameKeys()
  {
    QStringList keys{QStringLiteral("coreStartFailed"), QStringLiteral("coreStartTimedOut"), QStringLiteral("tunnelServiceDown"),
                     QStringLiteral("tapMoreToLogs"),   QStringLiteral("trafficSpoken"),     QStringLiteral("trafficTime"),
                     QStringLiteral("trafficTotals")};
    for (const Accessor &a : kAccessors)
      keys.append(QLatin1String(a.key));
    keys.sort();
    QCOMPARE(keys.size(), 159);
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
      QCOMPARE(problems, QStringList());
      QCOMPARE(inTable, keys);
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
      const S &s = S::load(QLatin1String(language));
      QStringList wrong;
      for (const Accessor &a : kAccessors) {
        const auto it = table.find(QLatin1String(a.key));
        if (it == table.end() || (s.*a.text)() != it->second) wrong.append(QLatin1String(a.key));
      }
      QCOMPARE(wrong, QStringList());
    }
  }

  void tapMoreToLogs_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << "en" << 3 << "Tap 3 more times to view logs";
    QTest::newRow("English, one left") << "en" << 1 << "Tap 1 more times to view logs";
    QTest::newRow("Chinese") << "cn" << 3 << "再点击3次查看日志";
  }
  void tapMoreToLogs()
  {
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, expected);
    S::load(language);
    QCOMPARE(S::current().tapMoreToLogs(count), expected);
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
    const S &s = S::load(language);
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
    QTest::newRow("country served by its language") << "EN-us" << builtIn << "en_US"
                                                    << "Connect"
                                                    << "Disconnect";
    QTest::newRow("language without a table") << "fr" << builtIn << "fr"
                                              << "Connect"
                                              << "Disconnect";
    QTest::newRow("zh is not the cn table") << "zh_CN" << builtIn << "zh_CN"
                                            << "Connect"
                                            << "Disconnect";
    QTest::newRow("key missing from the Chinese table") << "cn"
                                                        << ":/l10n_fixture"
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
    const S &before = S::load(QStringLiteral("cn"));
    const S &s = S::load(name, tableDir);
    QCOMPARE(S::localeName(), localeName);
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
    if (!stored.isNull()) PrefsStore::putString(QStringLiteral("app_locale"), stored);
    LocaleLogic logic([system] { return QLocale(system); });
    QCOMPARE(logic.code(), code);
    QCOMPARE(logic.materialLocale(), materialLocale);
    QCOMPARE(S::localeName(), code);
  }

  void choiceSwitchesTextsAndIsKept()
  {
    TempConfigHome home;
    await(PrefsStore::getInstance());
    QLocale system(QStringLiteral("zh_CN"));
    LocaleLogic logic([&system] { return system; });
    QSignalSpy changed(&logic, &LocaleLogic::changed);
    QCOMPARE(logic.code(), QStringLiteral("cn"));
    QCOMPARE(S::current().connectOn(), QStringLiteral("开启维卡"));

    // Without a choice the system language is read anew each time.
    system = QLocale(QStringLiteral("en_US"));
    QCOMPARE(logic.code(), QStringLiteral("en"));

    logic.setCode(QStringLiteral("zh"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QString());

    logic.setCode(QStringLiteral("cn"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(logic.code(), QStringLiteral("cn"));
    QCOMPARE(S::current().connectOn(), QStringLiteral("开启维卡"));

    logic.setCode(QStringLiteral("en"));
    logic.setCode(QStringLiteral("en"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(S::current().connectOn(), QStringLiteral("Connect"));

    // The next start, on a Chinese system, reads the choice back from the file.
    PrefsStore::close();
    await(PrefsStore::getInstance());
    LocaleLogic next([] { return QLocale(QStringLiteral("zh_CN")); });
    QCOMPARE(next.code(), QStringLiteral("en"));
  }

  void toEnglish_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole text") << "自动匹配"
                                << "Auto match";
    QTest::newRow("longest fragment first") << "印度尼西亚 01"
                                            << "Indonesia 01";
    QTest::newRow("full-width brackets") << "（推荐线路）"
                                         << "(Recommended)";
    QTest::newRow("no blank added") << "香港01"
                                    << "Hong Kong01";
    QTest::newRow("several fragments") << "美国 洛杉矶（原生IP）"
                                       << "United States Los Angeles(原生IP)";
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
    S::load(language);
    QCOMPARE(BackendI18n::of(text), expected);
  }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "test_l10n.moc"
