#include "l10n/s.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <map>
#include <memory>

#include "l10n/l10n_log.h"

namespace {

// The process-wide text lookup is QCoreApplication's list of translators, searched from the most
// recently installed: the English table lies at the bottom for good, and the current language's
// table, when it is not English, on top of it.
struct Texts
{
  QString localeName = QStringLiteral("en");
  std::map<QString, std::unique_ptr<QTranslator>> tables; // by file; each is read once
  QTranslator *english = nullptr;
  bool englishInstalled = false;
  QTranslator *installed = nullptr;
};

Texts &texts()
{
  static Texts t;
  return t;
}

QString builtInTables()
{
  return QStringLiteral(":/l10n");
}

// "en", "EN-us" -> "en", "en_US": language in lower case, country in upper case.
QString canonicalName(const QString &name)
{
  QString n = name.trimmed();
  n.replace(QLatin1Char('-'), QLatin1Char('_'));
  const qsizetype cut = n.indexOf(QLatin1Char('_'));
  if (cut < 0) return n.toLower();
  return n.left(cut).toLower() + QLatin1Char('_') + n.mid(cut + 1).toUpper();
}

QTranslator *tableFile(const QString &path)
{
  auto &tables = texts().tables;
  if (const auto it = tables.find(path); it != tables.end()) return it->second.get();
  if (!QFile::exists(path)) return nullptr;
  auto table = std::make_unique<QTranslator>();
  if (!table->load(path)) {
    qCWarning(lcL10n) << "cannot read the text table" << path;
    return nullptr;
  }
  return tables.emplace(path, std::move(table)).first->second.get();
}

// The table for a canonical name, or failing that for its language alone.
QTranslator *tableFor(const QString &name, const QString &dir)
{
  const auto path = [&dir](const QString &n) { return dir + QStringLiteral("/velka_") + n + QStringLiteral(".qm"); };
  if (QTranslator *table = tableFile(path(name))) return table;
  const qsizetype cut = name.indexOf(QLatin1Char('_'));
  return cut < 0 ? nullptr : tableFile(path(name.left(cut)));
}

void installEnglish()
{
  Texts &t = texts();
  if (t.englishInstalled) return;
  if (!t.english) t.english = tableFile(builtInTables() + QStringLiteral("/velka_en.qm"));
  // Installing needs the application object; until it exists, the next read tries again.
  if (t.english && QCoreApplication::instance()) t.englishInstalled = QCoreApplication::installTranslator(t.english);
}

} // namespace

const S &S::current()
{
  static const S accessor;
  installEnglish();
  return accessor;
}

const S &S::load(const QString &localeName, const QString &tableDir)
{
  Texts &t = texts();
  const QString name = canonicalName(localeName);
  installEnglish();
  QTranslator *table = tableFor(name, tableDir);
  if (table == t.english) table = nullptr; // already beneath everything
  if (table != t.installed) {
    if (t.installed) QCoreApplication::removeTranslator(t.installed);
    if (table && !QCoreApplication::installTranslator(table)) table = nullptr;
    t.installed = table;
  }
  t.localeName = name;
  return current();
}

QString S::localeName()
{
  return texts().localeName;
}

QString S::text(const char *id)
{
  const QString found = qtTrId(id);
  // lrelease writes an empty translation as no translation at all, so a table cannot hold an
  // empty text (English has two: the units after a count), and qtTrId then hands back the id.
  return found == QLatin1String(id) ? QString() : found;
}

// The English texts below are the tables' source texts: lupdate reads them from the //% lines.
// clang-format off

//% "About"
QString S::aboutUs() const { return text(QT_TRID_NOOP("aboutUs")); }

//% "Username cannot be empty"
QString S::accountNotEmpty() const { return text(QT_TRID_NOOP("accountNotEmpty")); }

//% "Alipay"
QString S::alipay() const { return text(QT_TRID_NOOP("alipay")); }

//% "Velka VPN"
QString S::appName() const { return text(QT_TRID_NOOP("appName")); }

//% "Auto-scroll off"
QString S::autoScrollOff() const { return text(QT_TRID_NOOP("autoScrollOff")); }

//% "Auto-scroll on"
QString S::autoScrollOn() const { return text(QT_TRID_NOOP("autoScrollOn")); }

//% "Back"
QString S::back() const { return text(QT_TRID_NOOP("back")); }
//% "Backup address"
QString S::backup() const { return text(QT_TRID_NOOP("backup")); }

//% "Backup address"
QString S::backUpAddress() const { return text(QT_TRID_NOOP("backUpAddress")); }
//% "The backup address must start with https:// (plain http:// only for this computer's own address, such as 127.0.0.1)."
QString S::backupNeedsHttps() const { return text(QT_TRID_NOOP("backupNeedsHttps")); }

//% "Black Gold, "
QString S::blackMemberPrefix() const { return text(QT_TRID_NOOP("blackMemberPrefix")); }

//% "Purchase notes"
QString S::buyTips() const { return text(QT_TRID_NOOP("buyTips")); }

//% "Cancel"
QString S::cancel() const { return text(QT_TRID_NOOP("cancel")); }

//% "Check for updates"
QString S::checkUpdate() const { return text(QT_TRID_NOOP("checkUpdate")); }

//% "Clear logs"
QString S::clearLogs() const { return text(QT_TRID_NOOP("clearLogs")); }

//% "Close"
QString S::close() const { return text(QT_TRID_NOOP("close")); }
//% "OK"
QString S::confirm() const { return text(QT_TRID_NOOP("confirm")); }

//% "Clear all logs?"
QString S::confirmClearLogs() const { return text(QT_TRID_NOOP("confirmClearLogs")); }

//% "Connect at start"
QString S::connectAtStart() const { return text(QT_TRID_NOOP("connectAtStart")); }

//% "Connect to the last location"
QString S::connectAtStartDesc() const { return text(QT_TRID_NOOP("connectAtStartDesc")); }

//% "Disconnect"
QString S::connectOff() const { return text(QT_TRID_NOOP("connectOff")); }

//% "Connect"
QString S::connectOn() const { return text(QT_TRID_NOOP("connectOn")); }
QString S::connectFailed() const { return text(QT_TRID_NOOP("connectFailed")); }

//% "Need help? Contact"
QString S::contactShort() const { return text(QT_TRID_NOOP("contactShort")); }

//% "Copy"
QString S::copy() const { return text(QT_TRID_NOOP("copy")); }

//% "Copy all logs"
QString S::copyAllLogs() const { return text(QT_TRID_NOOP("copyAllLogs")); }

//% "Copied. You can paste it now."
QString S::copySuccess() const { return text(QT_TRID_NOOP("copySuccess")); }

//% "Sing-Box debug log"
QString S::debugLogTitle() const { return text(QT_TRID_NOOP("debugLogTitle")); }

//% "Delete account"
QString S::deleteAccount() const { return text(QT_TRID_NOOP("deleteAccount")); }

//% "Delete this account?"
QString S::deleteAccountTIps() const { return text(QT_TRID_NOOP("deleteAccountTIps")); }

//% "Remove device"
QString S::deleteDevice() const { return text(QT_TRID_NOOP("deleteDevice")); }

//% "Devices"
QString S::deviceCount() const { return text(QT_TRID_NOOP("deviceCount")); }

//% "Device ID"
QString S::deviceId() const { return text(QT_TRID_NOOP("deviceId")); }

//% ""
QString S::deviceUnit() const { return text(QT_TRID_NOOP("deviceUnit")); }

//% "Enter username"
QString S::enterAccount() const { return text(QT_TRID_NOOP("enterAccount")); }

//% "Debug mode enabled"
QString S::enterDebug() const { return text(QT_TRID_NOOP("enterDebug")); }

//% "Enter a domain or IP address"
QString S::enterIp() const { return text(QT_TRID_NOOP("enterIp")); }

//% "Enter password"
QString S::enterPassword() const { return text(QT_TRID_NOOP("enterPassword")); }

//% "Expired"
QString S::expired() const { return text(QT_TRID_NOOP("expired")); }

//% "Expires"
QString S::expiredTime() const { return text(QT_TRID_NOOP("expiredTime")); }

//% "Your membership has expired. Renew now?\n"
//% "If you just paid, please wait a moment."
QString S::expireMessage() const { return text(QT_TRID_NOOP("expireMessage")); }

//% " left"
QString S::expireSuffix() const { return text(QT_TRID_NOOP("expireSuffix")); }

//% "Membership expired"
QString S::expireTitle() const { return text(QT_TRID_NOOP("expireTitle")); }

//% "Free VIP"
QString S::freeVIP() const { return text(QT_TRID_NOOP("freeVIP")); }

//% "Global mode"
QString S::globalMode() const { return text(QT_TRID_NOOP("globalMode")); }

//% "Gold VIP, "
QString S::goldMemberPrefix() const { return text(QT_TRID_NOOP("goldMemberPrefix")); }

//% "Trial "
QString S::guestCountdown() const { return text(QT_TRID_NOOP("guestCountdown")); }

//% "Already have an account"
QString S::haveAccount() const { return text(QT_TRID_NOOP("haveAccount")); }

//% "Enter domain / IP"
QString S::ip() const { return text(QT_TRID_NOOP("ip")); }

//% "Remove device"
QString S::kickOut() const { return text(QT_TRID_NOOP("kickOut")); }

//% "简体中文"
QString S::langChinese() const { return text(QT_TRID_NOOP("langChinese")); }

//% "English"
QString S::langEnglish() const { return text(QT_TRID_NOOP("langEnglish")); }

//% "Language"
QString S::language() const { return text(QT_TRID_NOOP("language")); }

//% "You are on the latest version."
QString S::latest() const { return text(QT_TRID_NOOP("latest")); }

//% "Changing country or region is for Black Gold members only."
QString S::locationSvipOnly() const { return text(QT_TRID_NOOP("locationSvipOnly")); }

//% "Logs cleared"
QString S::logCleared() const { return text(QT_TRID_NOOP("logCleared")); }

//% "Logs copied to clipboard"
QString S::logCopied() const { return text(QT_TRID_NOOP("logCopied")); }

//% "Cannot connect"
QString S::logIssueCannotConnect() const { return text(QT_TRID_NOOP("logIssueCannotConnect")); }

//% "Connected, no internet"
QString S::logIssueNoInternet() const { return text(QT_TRID_NOOP("logIssueNoInternet")); }

//% "Very slow"
QString S::logIssueSlow() const { return text(QT_TRID_NOOP("logIssueSlow")); }

//% "Keeps disconnecting"
QString S::logIssueUnstable() const { return text(QT_TRID_NOOP("logIssueUnstable")); }

//% "Sign out"
QString S::logoutAccount() const { return text(QT_TRID_NOOP("logoutAccount")); }

//% "Total time"
QString S::longTime() const { return text(QT_TRID_NOOP("longTime")); }

//% "Home"
QString S::menuHome() const { return text(QT_TRID_NOOP("menuHome")); }

//% "Locations"
QString S::menuLocation() const { return text(QT_TRID_NOOP("menuLocation")); }

//% "Feedback"
QString S::menuLog() const { return text(QT_TRID_NOOP("menuLog")); }

//% "Messages"
QString S::menuMsg() const { return text(QT_TRID_NOOP("menuMsg")); }

//% "Support"
QString S::menuService() const { return text(QT_TRID_NOOP("menuService")); }

//% "Free VIP"
QString S::menuShare() const { return text(QT_TRID_NOOP("menuShare")); }

//% "Minimise"
QString S::minimise() const { return text(QT_TRID_NOOP("minimise")); }
//% "Acceleration modes"
QString S::modeDesc() const { return text(QT_TRID_NOOP("modeDesc")); }

//% "Change password"
QString S::modifyPassword() const { return text(QT_TRID_NOOP("modifyPassword")); }

//% "Network: "
QString S::networkPrefix() const { return text(QT_TRID_NOOP("networkPrefix")); }

//% "New version available"
QString S::newVersionTips() const { return text(QT_TRID_NOOP("newVersionTips")); }

//% "No logs yet\n"
//% "Logs appear after you connect"
QString S::noLogsHint() const { return text(QT_TRID_NOOP("noLogsHint")); }

//% "No plans available"
QString S::noPlans() const { return text(QT_TRID_NOOP("noPlans")); }

//% "Got it"
QString S::ok() const { return text(QT_TRID_NOOP("ok")); }

//% "OK"
QString S::okGood() const { return text(QT_TRID_NOOP("okGood")); }

//% "Support"
QString S::online() const { return text(QT_TRID_NOOP("online")); }

//% "Another device is using this account. Remove it first, or sign out from that device."
QString S::otherDeviceMsg() const { return text(QT_TRID_NOOP("otherDeviceMsg")); }

//% "Notice"
QString S::otherDeviceTitle() const { return text(QT_TRID_NOOP("otherDeviceTitle")); }

//% "Password"
QString S::password() const { return text(QT_TRID_NOOP("password")); }

//% "Password cannot be empty"
QString S::passwordNotEmpty() const { return text(QT_TRID_NOOP("passwordNotEmpty")); }

//% "Password cannot be empty."
QString S::passwordRequired() const { return text(QT_TRID_NOOP("passwordRequired")); }

//% "Pay"
QString S::pay() const { return text(QT_TRID_NOOP("pay")); }

//% "Finish payment in the browser, then return to the home screen to sync your membership."
QString S::payBrowserTips() const { return text(QT_TRID_NOOP("payBrowserTips")); }

//% "1. Payment is confirmed only after it succeeds and time is credited.\n"
//% "2. If anything goes wrong, disconnect the accelerator first.\n"
//% "3. Time is usually credited within 15 minutes.\n"
//% "4. If it is still missing after 15 minutes, restart the app or sign in again. Contact us and we "
//% "will credit extra 1–10 days after confirmation."
QString S::payBuyDesc() const { return text(QT_TRID_NOOP("payBuyDesc")); }

//% ""
QString S::peopleUnit() const { return text(QT_TRID_NOOP("peopleUnit")); }

//% "Privacy Policy"
QString S::privacy() const { return text(QT_TRID_NOOP("privacy")); }

//% "Could not save the QR code."
QString S::qrSaveFailed() const { return text(QT_TRID_NOOP("qrSaveFailed")); }

//% "Quit"
QString S::quitApp() const { return text(QT_TRID_NOOP("quitApp")); }

//% "Prices are in USD and converted at checkout. If time is missing after payment, restart the app or "
//% "contact support."
QString S::rechargeTipsShort() const { return text(QT_TRID_NOOP("rechargeTipsShort")); }

//% "Refresh logs"
QString S::refreshLogs() const { return text(QT_TRID_NOOP("refreshLogs")); }

//% "Create account"
QString S::reg() const { return text(QT_TRID_NOOP("reg")); }

//% "Renew"
QString S::renew() const { return text(QT_TRID_NOOP("renew")); }

//% "Upload failed. Please try again."
QString S::reportFailed() const { return text(QT_TRID_NOOP("reportFailed")); }

//% "Feedback"
QString S::reportLog() const { return text(QT_TRID_NOOP("reportLog")); }

//% "If you have connection issues, send logs so we can investigate."
QString S::reportLogDesc() const { return text(QT_TRID_NOOP("reportLogDesc")); }

//% "Logs will be sent to our team to diagnose the issue."
QString S::reportLogHint() const { return text(QT_TRID_NOOP("reportLogHint")); }

//% "Feedback"
QString S::reportLogTitle() const { return text(QT_TRID_NOOP("reportLogTitle")); }

//% "No logs yet. Connect once first."
QString S::reportNoLog() const { return text(QT_TRID_NOOP("reportNoLog")); }

//% "More details (optional)"
QString S::reportRemark() const { return text(QT_TRID_NOOP("reportRemark")); }

//% "Submit"
QString S::reportSubmit() const { return text(QT_TRID_NOOP("reportSubmit")); }

//% "Logs uploaded. Thanks."
QString S::reportSuccess() const { return text(QT_TRID_NOOP("reportSuccess")); }

//% "This device"
QString S::self() const { return text(QT_TRID_NOOP("self")); }

//% "Saved."
QString S::setSuccess() const { return text(QT_TRID_NOOP("setSuccess")); }

//% "Settings"
QString S::settings() const { return text(QT_TRID_NOOP("settings")); }

//% "Share link"
QString S::shareLink() const { return text(QT_TRID_NOOP("shareLink")); }

//% "Invites"
QString S::shareNum() const { return text(QT_TRID_NOOP("shareNum")); }

//% "Share QR code"
QString S::shareQrCode() const { return text(QT_TRID_NOOP("shareQrCode")); }

//% "Invite friends, get free VIP"
QString S::shareVip() const { return text(QT_TRID_NOOP("shareVip")); }

//% "Show Velka"
QString S::showWindow() const { return text(QT_TRID_NOOP("showWindow")); }

//% "Sign in"
QString S::sign() const { return text(QT_TRID_NOOP("sign")); }

//% "Sign in / Sign up"
QString S::signInOrUp() const { return text(QT_TRID_NOOP("signInOrUp")); }

//% "Sign out this device"
QString S::sigout() const { return text(QT_TRID_NOOP("sigout")); }

//% "Tap to connect the world"
QString S::slogan() const { return text(QT_TRID_NOOP("slogan")); }

//% "Smart mode"
QString S::smartMode() const { return text(QT_TRID_NOOP("smartMode")); }

//% "Start at login"
QString S::startAtLogin() const { return text(QT_TRID_NOOP("startAtLogin")); }

//% "Open Velka when you log in"
QString S::startAtLoginDesc() const { return text(QT_TRID_NOOP("startAtLoginDesc")); }

//% "Could not change starting at login"
QString S::startAtLoginFailed() const { return text(QT_TRID_NOOP("startAtLoginFailed")); }

//% "Failed to start. Disconnect other VPNs and try again."
QString S::startFailedOtherVpn() const { return text(QT_TRID_NOOP("startFailedOtherVpn")); }

//% "Connected"
QString S::statusConnected() const { return text(QT_TRID_NOOP("statusConnected")); }

//% "Connecting…"
QString S::statusConnecting() const { return text(QT_TRID_NOOP("statusConnecting")); }

//% "Not connected"
QString S::statusDisconnected() const { return text(QT_TRID_NOOP("statusDisconnected")); }

//% "No browser could be opened. Copy the address and open it in a browser yourself:"
QString S::browserUnavailable() const { return text(QT_TRID_NOOP("browserUnavailable")); }

//% "The service gave no payment page for this order. Try again in a moment."
QString S::payNoAddress() const { return text(QT_TRID_NOOP("payNoAddress")); }

//% "Loading…"
QString S::loading() const { return text(QT_TRID_NOOP("loading")); }

//% "Reconnecting…"
QString S::statusReconnecting() const { return text(QT_TRID_NOOP("statusReconnecting")); }
QString S::accountTitle() const { return text(QT_TRID_NOOP("accountTitle")); }
QString S::showPassword() const { return text(QT_TRID_NOOP("showPassword")); }
QString S::unreadMessages() const { return text(QT_TRID_NOOP("unreadMessages")); }

//% "Disconnecting…"
QString S::statusDisconnecting() const { return text(QT_TRID_NOOP("statusDisconnecting")); }

//% "Black Gold"
QString S::svip() const { return text(QT_TRID_NOOP("svip")); }

//% "View log"
QString S::viewLog() const { return text(QT_TRID_NOOP("viewLog")); }

QString S::coreStartFailed(const QString &reason) const
{
  //% "The tunnel did not start: %1"
  return text(QT_TRID_NOOP("coreStartFailed")).arg(reason);
}

QString S::coreStartTimedOut(int seconds) const
{
  //% "The tunnel did not start within %1 seconds."
  return text(QT_TRID_NOOP("coreStartTimedOut")).arg(seconds);
}

QString S::tunnelServiceDown(const QString &how) const
{
  //% "The tunnel service is not running. Start it: %1"
  return text(QT_TRID_NOOP("tunnelServiceDown")).arg(how);
}

QString S::tapMoreToLogs(int count) const
{
  //% "Tap %1 more times to view logs"
  return text(QT_TRID_NOOP("tapMoreToLogs")).arg(count);
}

//% "Terms of Service"
QString S::terms() const { return text(QT_TRID_NOOP("terms")); }

//% "Notice"
QString S::tips() const { return text(QT_TRID_NOOP("tips")); }

QString S::trafficSpoken(const QString &time, const QString &up, const QString &down) const
{
  //% "Connected for %1. Upload %2, download %3."
  return text(QT_TRID_NOOP("trafficSpoken")).arg(time, up, down);
}

QString S::trafficTime(const QString &time) const
{
  //% "Connected for %1."
  return text(QT_TRID_NOOP("trafficTime")).arg(time);
}

QString S::trafficTotals(const QString &sent, const QString &received) const
{
  //% "This session: %1 sent, %2 received"
  return text(QT_TRID_NOOP("trafficTotals")).arg(sent, received);
}

//% "The tunnel stopped unexpectedly."
QString S::tunnelLostCoreEnded() const { return text(QT_TRID_NOOP("tunnelLostCoreEnded")); }

//% "Another VPN took over the network. Disconnect it, then connect again."
QString S::tunnelLostOtherVpn() const { return text(QT_TRID_NOOP("tunnelLostOtherVpn")); }

//% "Velka VPN disconnected"
QString S::tunnelLostTitle() const { return text(QT_TRID_NOOP("tunnelLostTitle")); }

//% " days"
QString S::unitDay() const { return text(QT_TRID_NOOP("unitDay")); }

//% " hours"
QString S::unitHour() const { return text(QT_TRID_NOOP("unitHour")); }

//% " minutes"
QString S::unitMinute() const { return text(QT_TRID_NOOP("unitMinute")); }

//% "Update now"
QString S::updateNow() const { return text(QT_TRID_NOOP("updateNow")); }

//% "Upgrade"
QString S::upgradeSvip() const { return text(QT_TRID_NOOP("upgradeSvip")); }

//% "Username"
QString S::username() const { return text(QT_TRID_NOOP("username")); }

//% "Username cannot be empty."
QString S::usernameRequired() const { return text(QT_TRID_NOOP("usernameRequired")); }

//% "Gold VIP"
QString S::vip() const { return text(QT_TRID_NOOP("vip")); }

//% "Membership expired"
QString S::vipExpired() const { return text(QT_TRID_NOOP("vipExpired")); }

//% "This feature is for Black Gold members only."
QString S::vipTipsDesc() const { return text(QT_TRID_NOOP("vipTipsDesc")); }

//% "VPN configuration was not authorized"
QString S::vpnAuthFailed() const { return text(QT_TRID_NOOP("vpnAuthFailed")); }

//% "Smart mode:\n"
//% "Automatically picks the best route for your network. Good for most cases.\n"
//% "\n"
//% "Global mode (Black Gold only):\n"
//% "Routes all device traffic through the VPN for higher speed, lower latency, and extra security. "
//% "Unlocks TikTok, Netflix, ChatGPT, and similar services.\n"
//% "\n"
//% "Note: Domestic apps may be slower in global mode."
QString S::vpnDesc() const { return text(QT_TRID_NOOP("vpnDesc")); }

//% "WeChat Pay"
QString S::wxpay() const { return text(QT_TRID_NOOP("wxpay")); }
// clang-format on
