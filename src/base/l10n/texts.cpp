#include "l10n/texts.h"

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
struct LanguageState
{
  QString localeName = QStringLiteral("en");
  std::map<QString, std::unique_ptr<QTranslator>> tables; // by file; each is read once
  QTranslator *english = nullptr;
  bool englishInstalled = false;
  QTranslator *installed = nullptr;
};

LanguageState &languageState()
{
  static LanguageState t;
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
  auto &tables = languageState().tables;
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
  LanguageState &t = languageState();
  if (t.englishInstalled) return;
  if (!t.english) t.english = tableFile(builtInTables() + QStringLiteral("/velka_en.qm"));
  // Installing needs the application object; until it exists, the next read tries again.
  if (t.english && QCoreApplication::instance()) t.englishInstalled = QCoreApplication::installTranslator(t.english);
}

} // namespace

const Texts &Texts::current()
{
  static const Texts accessor;
  installEnglish();
  return accessor;
}

const Texts &Texts::load(const QString &localeName, const QString &tableDir)
{
  LanguageState &t = languageState();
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

QString Texts::localeName()
{
  return languageState().localeName;
}

QString Texts::text(const char *id)
{
  const QString found = qtTrId(id);
  // lrelease writes an empty translation as no translation at all, so a table cannot hold an
  // empty text (English has two: the units after a count), and qtTrId then hands back the id.
  return found == QLatin1String(id) ? QString() : found;
}

// The English texts below are the tables' source texts: lupdate reads them from the //% lines.
// clang-format off

//% "About"
QString Texts::aboutUs() const { return text(QT_TRID_NOOP("aboutUs")); }

//% "Username cannot be empty"
QString Texts::accountNotEmpty() const { return text(QT_TRID_NOOP("accountNotEmpty")); }

//% "Alipay"
QString Texts::alipay() const { return text(QT_TRID_NOOP("alipay")); }

//% "Velka VPN"
QString Texts::appName() const { return text(QT_TRID_NOOP("appName")); }

//% "Auto-scroll off"
QString Texts::autoScrollOff() const { return text(QT_TRID_NOOP("autoScrollOff")); }

//% "Auto-scroll on"
QString Texts::autoScrollOn() const { return text(QT_TRID_NOOP("autoScrollOn")); }

//% "Back"
QString Texts::back() const { return text(QT_TRID_NOOP("back")); }
//% "Backup address"
QString Texts::backup() const { return text(QT_TRID_NOOP("backup")); }

//% "Backup address"
QString Texts::backUpAddress() const { return text(QT_TRID_NOOP("backUpAddress")); }
//% "The backup address must start with https:// (plain http:// only for this computer's own address, such as 127.0.0.1)."
QString Texts::backupNeedsHttps() const { return text(QT_TRID_NOOP("backupNeedsHttps")); }

//% "Black Gold, "
QString Texts::blackMemberPrefix() const { return text(QT_TRID_NOOP("blackMemberPrefix")); }

//% "Purchase notes"
QString Texts::buyTips() const { return text(QT_TRID_NOOP("buyTips")); }

//% "Cancel"
QString Texts::cancel() const { return text(QT_TRID_NOOP("cancel")); }

//% "Check for updates"
QString Texts::checkUpdate() const { return text(QT_TRID_NOOP("checkUpdate")); }

//% "Clear logs"
QString Texts::clearLogs() const { return text(QT_TRID_NOOP("clearLogs")); }

//% "Close"
QString Texts::close() const { return text(QT_TRID_NOOP("close")); }
//% "OK"
QString Texts::confirm() const { return text(QT_TRID_NOOP("confirm")); }

//% "Clear all logs?"
QString Texts::confirmClearLogs() const { return text(QT_TRID_NOOP("confirmClearLogs")); }

//% "Connect at start"
QString Texts::connectAtStart() const { return text(QT_TRID_NOOP("connectAtStart")); }

//% "Connect to the last location"
QString Texts::connectAtStartDesc() const { return text(QT_TRID_NOOP("connectAtStartDesc")); }

//% "Disconnect"
QString Texts::connectOff() const { return text(QT_TRID_NOOP("connectOff")); }

//% "Connect"
QString Texts::connectOn() const { return text(QT_TRID_NOOP("connectOn")); }
QString Texts::connectFailed() const { return text(QT_TRID_NOOP("connectFailed")); }

//% "Need help? Contact"
QString Texts::contactShort() const { return text(QT_TRID_NOOP("contactShort")); }

//% "Copy"
QString Texts::copy() const { return text(QT_TRID_NOOP("copy")); }

//% "Copy all logs"
QString Texts::copyAllLogs() const { return text(QT_TRID_NOOP("copyAllLogs")); }

//% "Copied. You can paste it now."
QString Texts::copySuccess() const { return text(QT_TRID_NOOP("copySuccess")); }

//% "Sing-Box debug log"
QString Texts::debugLogTitle() const { return text(QT_TRID_NOOP("debugLogTitle")); }

//% "Delete account"
QString Texts::deleteAccount() const { return text(QT_TRID_NOOP("deleteAccount")); }

//% "Delete this account?"
QString Texts::deleteAccountTIps() const { return text(QT_TRID_NOOP("deleteAccountTIps")); }

//% "Remove device"
QString Texts::deleteDevice() const { return text(QT_TRID_NOOP("deleteDevice")); }

//% "Devices"
QString Texts::deviceCount() const { return text(QT_TRID_NOOP("deviceCount")); }

//% "Device ID"
QString Texts::deviceId() const { return text(QT_TRID_NOOP("deviceId")); }

//% ""
QString Texts::deviceUnit() const { return text(QT_TRID_NOOP("deviceUnit")); }

//% "Enter username"
QString Texts::enterAccount() const { return text(QT_TRID_NOOP("enterAccount")); }

//% "Debug mode enabled"
QString Texts::enterDebug() const { return text(QT_TRID_NOOP("enterDebug")); }

//% "Enter a domain or IP address"
QString Texts::enterIp() const { return text(QT_TRID_NOOP("enterIp")); }

//% "Enter password"
QString Texts::enterPassword() const { return text(QT_TRID_NOOP("enterPassword")); }

//% "Expired"
QString Texts::expired() const { return text(QT_TRID_NOOP("expired")); }

//% "Expires"
QString Texts::expiredTime() const { return text(QT_TRID_NOOP("expiredTime")); }

//% "Your membership has expired. Renew now?\n"
//% "If you just paid, please wait a moment."
QString Texts::expireMessage() const { return text(QT_TRID_NOOP("expireMessage")); }

//% " left"
QString Texts::expireSuffix() const { return text(QT_TRID_NOOP("expireSuffix")); }

//% "Membership expired"
QString Texts::expireTitle() const { return text(QT_TRID_NOOP("expireTitle")); }

//% "Free VIP"
QString Texts::freeVIP() const { return text(QT_TRID_NOOP("freeVIP")); }

//% "Global mode"
QString Texts::globalMode() const { return text(QT_TRID_NOOP("globalMode")); }

//% "Gold VIP, "
QString Texts::goldMemberPrefix() const { return text(QT_TRID_NOOP("goldMemberPrefix")); }

//% "Trial "
QString Texts::guestCountdown() const { return text(QT_TRID_NOOP("guestCountdown")); }

//% "Already have an account"
QString Texts::haveAccount() const { return text(QT_TRID_NOOP("haveAccount")); }

//% "Enter domain / IP"
QString Texts::ip() const { return text(QT_TRID_NOOP("ip")); }

//% "Remove device"
QString Texts::kickOut() const { return text(QT_TRID_NOOP("kickOut")); }

//% "简体中文"
QString Texts::langChinese() const { return text(QT_TRID_NOOP("langChinese")); }

//% "English"
QString Texts::langEnglish() const { return text(QT_TRID_NOOP("langEnglish")); }

//% "Language"
QString Texts::language() const { return text(QT_TRID_NOOP("language")); }

//% "You are on the latest version."
QString Texts::latest() const { return text(QT_TRID_NOOP("latest")); }

//% "Changing country or region is for Black Gold members only."
QString Texts::locationSvipOnly() const { return text(QT_TRID_NOOP("locationSvipOnly")); }

//% "Logs cleared"
QString Texts::logCleared() const { return text(QT_TRID_NOOP("logCleared")); }

//% "Logs copied to clipboard"
QString Texts::logCopied() const { return text(QT_TRID_NOOP("logCopied")); }

//% "Cannot connect"
QString Texts::logIssueCannotConnect() const { return text(QT_TRID_NOOP("logIssueCannotConnect")); }

//% "Connected, no internet"
QString Texts::logIssueNoInternet() const { return text(QT_TRID_NOOP("logIssueNoInternet")); }

//% "Very slow"
QString Texts::logIssueSlow() const { return text(QT_TRID_NOOP("logIssueSlow")); }

//% "Keeps disconnecting"
QString Texts::logIssueUnstable() const { return text(QT_TRID_NOOP("logIssueUnstable")); }

//% "Sign out"
QString Texts::logoutAccount() const { return text(QT_TRID_NOOP("logoutAccount")); }

//% "Total time"
QString Texts::longTime() const { return text(QT_TRID_NOOP("longTime")); }

//% "Home"
QString Texts::menuHome() const { return text(QT_TRID_NOOP("menuHome")); }

//% "Locations"
QString Texts::menuLocation() const { return text(QT_TRID_NOOP("menuLocation")); }

//% "Feedback"
QString Texts::menuLog() const { return text(QT_TRID_NOOP("menuLog")); }

//% "Messages"
QString Texts::menuMsg() const { return text(QT_TRID_NOOP("menuMsg")); }

//% "Support"
QString Texts::menuService() const { return text(QT_TRID_NOOP("menuService")); }

//% "Free VIP"
QString Texts::menuShare() const { return text(QT_TRID_NOOP("menuShare")); }

//% "Minimise"
QString Texts::minimise() const { return text(QT_TRID_NOOP("minimise")); }
//% "Acceleration modes"
QString Texts::modeDesc() const { return text(QT_TRID_NOOP("modeDesc")); }

//% "Change password"
QString Texts::modifyPassword() const { return text(QT_TRID_NOOP("modifyPassword")); }

//% "Network: "
QString Texts::networkPrefix() const { return text(QT_TRID_NOOP("networkPrefix")); }

//% "New version available"
QString Texts::newVersionTips() const { return text(QT_TRID_NOOP("newVersionTips")); }

//% "No logs yet\n"
//% "Logs appear after you connect"
QString Texts::noLogsHint() const { return text(QT_TRID_NOOP("noLogsHint")); }

//% "No plans available"
QString Texts::noPlans() const { return text(QT_TRID_NOOP("noPlans")); }

//% "Got it"
QString Texts::ok() const { return text(QT_TRID_NOOP("ok")); }

//% "OK"
QString Texts::okGood() const { return text(QT_TRID_NOOP("okGood")); }

//% "Support"
QString Texts::online() const { return text(QT_TRID_NOOP("online")); }

//% "Another device is using this account. Remove it first, or sign out from that device."
QString Texts::otherDeviceMsg() const { return text(QT_TRID_NOOP("otherDeviceMsg")); }

//% "Notice"
QString Texts::otherDeviceTitle() const { return text(QT_TRID_NOOP("otherDeviceTitle")); }

//% "Password"
QString Texts::password() const { return text(QT_TRID_NOOP("password")); }

//% "Password cannot be empty"
QString Texts::passwordNotEmpty() const { return text(QT_TRID_NOOP("passwordNotEmpty")); }

//% "Password cannot be empty."
QString Texts::passwordRequired() const { return text(QT_TRID_NOOP("passwordRequired")); }

//% "Pay"
QString Texts::pay() const { return text(QT_TRID_NOOP("pay")); }

//% "Finish payment in the browser, then return to the home screen to sync your membership."
QString Texts::payBrowserTips() const { return text(QT_TRID_NOOP("payBrowserTips")); }

//% "1. Payment is confirmed only after it succeeds and time is credited.\n"
//% "2. If anything goes wrong, disconnect the accelerator first.\n"
//% "3. Time is usually credited within 15 minutes.\n"
//% "4. If it is still missing after 15 minutes, restart the app or sign in again. Contact us and we "
//% "will credit extra 1–10 days after confirmation."
QString Texts::payBuyDesc() const { return text(QT_TRID_NOOP("payBuyDesc")); }

//% ""
QString Texts::peopleUnit() const { return text(QT_TRID_NOOP("peopleUnit")); }

//% "Privacy Policy"
QString Texts::privacy() const { return text(QT_TRID_NOOP("privacy")); }

//% "Could not save the QR code."
QString Texts::qrSaveFailed() const { return text(QT_TRID_NOOP("qrSaveFailed")); }

//% "Quit"
QString Texts::quitApp() const { return text(QT_TRID_NOOP("quitApp")); }

//% "Prices are in USD and converted at checkout. If time is missing after payment, restart the app or "
//% "contact support."
QString Texts::rechargeTipsShort() const { return text(QT_TRID_NOOP("rechargeTipsShort")); }

//% "Refresh logs"
QString Texts::refreshLogs() const { return text(QT_TRID_NOOP("refreshLogs")); }

//% "Create account"
QString Texts::reg() const { return text(QT_TRID_NOOP("reg")); }

//% "Renew"
QString Texts::renew() const { return text(QT_TRID_NOOP("renew")); }

//% "Upload failed. Please try again."
QString Texts::reportFailed() const { return text(QT_TRID_NOOP("reportFailed")); }

//% "Feedback"
QString Texts::reportLog() const { return text(QT_TRID_NOOP("reportLog")); }

//% "If you have connection issues, send logs so we can investigate."
QString Texts::reportLogDesc() const { return text(QT_TRID_NOOP("reportLogDesc")); }

//% "Logs will be sent to our team to diagnose the issue."
QString Texts::reportLogHint() const { return text(QT_TRID_NOOP("reportLogHint")); }

//% "Feedback"
QString Texts::reportLogTitle() const { return text(QT_TRID_NOOP("reportLogTitle")); }

//% "No logs yet. Connect once first."
QString Texts::reportNoLog() const { return text(QT_TRID_NOOP("reportNoLog")); }

//% "More details (optional)"
QString Texts::reportRemark() const { return text(QT_TRID_NOOP("reportRemark")); }

//% "Submit"
QString Texts::reportSubmit() const { return text(QT_TRID_NOOP("reportSubmit")); }

//% "Logs uploaded. Thanks."
QString Texts::reportSuccess() const { return text(QT_TRID_NOOP("reportSuccess")); }

//% "This device"
QString Texts::self() const { return text(QT_TRID_NOOP("self")); }

//% "Saved."
QString Texts::setSuccess() const { return text(QT_TRID_NOOP("setSuccess")); }

//% "Settings"
QString Texts::settings() const { return text(QT_TRID_NOOP("settings")); }

//% "Share link"
QString Texts::shareLink() const { return text(QT_TRID_NOOP("shareLink")); }

//% "Invites"
QString Texts::shareNum() const { return text(QT_TRID_NOOP("shareNum")); }

//% "Share QR code"
QString Texts::shareQrCode() const { return text(QT_TRID_NOOP("shareQrCode")); }

//% "Invite friends, get free VIP"
QString Texts::shareVip() const { return text(QT_TRID_NOOP("shareVip")); }

//% "Show Velka"
QString Texts::showWindow() const { return text(QT_TRID_NOOP("showWindow")); }

//% "Sign in"
QString Texts::sign() const { return text(QT_TRID_NOOP("sign")); }

//% "Sign in / Sign up"
QString Texts::signInOrUp() const { return text(QT_TRID_NOOP("signInOrUp")); }

//% "Sign out this device"
QString Texts::sigout() const { return text(QT_TRID_NOOP("sigout")); }

//% "Tap to connect the world"
QString Texts::slogan() const { return text(QT_TRID_NOOP("slogan")); }

//% "Smart mode"
QString Texts::smartMode() const { return text(QT_TRID_NOOP("smartMode")); }

//% "Start at login"
QString Texts::startAtLogin() const { return text(QT_TRID_NOOP("startAtLogin")); }

//% "Open Velka when you log in"
QString Texts::startAtLoginDesc() const { return text(QT_TRID_NOOP("startAtLoginDesc")); }

//% "Could not change starting at login"
QString Texts::startAtLoginFailed() const { return text(QT_TRID_NOOP("startAtLoginFailed")); }

//% "Failed to start. Disconnect other VPNs and try again."
QString Texts::startFailedOtherVpn() const { return text(QT_TRID_NOOP("startFailedOtherVpn")); }

//% "Connected"
QString Texts::statusConnected() const { return text(QT_TRID_NOOP("statusConnected")); }

//% "Connecting…"
QString Texts::statusConnecting() const { return text(QT_TRID_NOOP("statusConnecting")); }

//% "Not connected"
QString Texts::statusDisconnected() const { return text(QT_TRID_NOOP("statusDisconnected")); }

//% "No browser could be opened. Copy the address and open it in a browser yourself:"
QString Texts::browserUnavailable() const { return text(QT_TRID_NOOP("browserUnavailable")); }

//% "The service gave no payment page for this order. Try again in a moment."
QString Texts::payNoAddress() const { return text(QT_TRID_NOOP("payNoAddress")); }

//% "Downloading the update…"
QString Texts::updateDownloading() const { return text(QT_TRID_NOOP("updateDownloading")); }

//% "The new version could not be found. Try again later."
QString Texts::updateFeedUnreadable() const { return text(QT_TRID_NOOP("updateFeedUnreadable")); }

//% "The new version is not ready to download yet. Try again later."
QString Texts::updateNotListed() const { return text(QT_TRID_NOOP("updateNotListed")); }

//% "The update offered is not safe to download, so it was refused."
QString Texts::updateRefused() const { return text(QT_TRID_NOOP("updateRefused")); }

//% "The update could not be downloaded. Check the connection and try again."
QString Texts::updateDownloadFailed() const { return text(QT_TRID_NOOP("updateDownloadFailed")); }

//% "The update could not be saved. The disk may be full."
QString Texts::updateStorageFailed() const { return text(QT_TRID_NOOP("updateStorageFailed")); }

//% "The downloaded update is not genuine and was deleted."
QString Texts::updateNotGenuine() const { return text(QT_TRID_NOOP("updateNotGenuine")); }

//% "Update ready"
QString Texts::updateReady() const { return text(QT_TRID_NOOP("updateReady")); }

QString Texts::updateInstallByHand(const QString &path) const
{
  //% "The update is downloaded and checked. Install it from the folder that opens:\n%1"
  return text(QT_TRID_NOOP("updateInstallByHand")).arg(path);
}

//% "Loading…"
QString Texts::loading() const { return text(QT_TRID_NOOP("loading")); }

//% "Reconnecting…"
QString Texts::statusReconnecting() const { return text(QT_TRID_NOOP("statusReconnecting")); }
QString Texts::accountTitle() const { return text(QT_TRID_NOOP("accountTitle")); }
QString Texts::showPassword() const { return text(QT_TRID_NOOP("showPassword")); }
QString Texts::unreadMessages() const { return text(QT_TRID_NOOP("unreadMessages")); }

//% "Disconnecting…"
QString Texts::statusDisconnecting() const { return text(QT_TRID_NOOP("statusDisconnecting")); }

//% "Black Gold"
QString Texts::svip() const { return text(QT_TRID_NOOP("svip")); }

//% "View log"
QString Texts::viewLog() const { return text(QT_TRID_NOOP("viewLog")); }

QString Texts::coreStartFailed(const QString &reason) const
{
  //% "The tunnel did not start: %1"
  return text(QT_TRID_NOOP("coreStartFailed")).arg(reason);
}

QString Texts::coreStartTimedOut(int seconds) const
{
  //% "The tunnel did not start within %1 seconds."
  return text(QT_TRID_NOOP("coreStartTimedOut")).arg(seconds);
}

QString Texts::tunnelServiceDown(const QString &how) const
{
  //% "The tunnel service is not running. Start it: %1"
  return text(QT_TRID_NOOP("tunnelServiceDown")).arg(how);
}

QString Texts::tapMoreToLogs(int count) const
{
  //% "Tap %1 more times to view logs"
  return text(QT_TRID_NOOP("tapMoreToLogs")).arg(count);
}

//% "Terms of Service"
QString Texts::terms() const { return text(QT_TRID_NOOP("terms")); }

//% "Notice"
QString Texts::tips() const { return text(QT_TRID_NOOP("tips")); }

QString Texts::trafficSpoken(const QString &time, const QString &up, const QString &down) const
{
  //% "Connected for %1. Upload %2, download %3."
  return text(QT_TRID_NOOP("trafficSpoken")).arg(time, up, down);
}

QString Texts::trafficTime(const QString &time) const
{
  //% "Connected for %1."
  return text(QT_TRID_NOOP("trafficTime")).arg(time);
}

QString Texts::trafficTotals(const QString &sent, const QString &received) const
{
  //% "This session: %1 sent, %2 received"
  return text(QT_TRID_NOOP("trafficTotals")).arg(sent, received);
}

//% "The tunnel stopped unexpectedly."
QString Texts::tunnelLostCoreEnded() const { return text(QT_TRID_NOOP("tunnelLostCoreEnded")); }

//% "Another VPN took over the network. Disconnect it, then connect again."
QString Texts::tunnelLostOtherVpn() const { return text(QT_TRID_NOOP("tunnelLostOtherVpn")); }

//% "Velka VPN disconnected"
QString Texts::tunnelLostTitle() const { return text(QT_TRID_NOOP("tunnelLostTitle")); }

//% " days"
QString Texts::unitDay() const { return text(QT_TRID_NOOP("unitDay")); }

//% " hours"
QString Texts::unitHour() const { return text(QT_TRID_NOOP("unitHour")); }

//% " minutes"
QString Texts::unitMinute() const { return text(QT_TRID_NOOP("unitMinute")); }

//% "Update now"
QString Texts::updateNow() const { return text(QT_TRID_NOOP("updateNow")); }

//% "Upgrade"
QString Texts::upgradeSvip() const { return text(QT_TRID_NOOP("upgradeSvip")); }

//% "Username"
QString Texts::username() const { return text(QT_TRID_NOOP("username")); }

//% "Username cannot be empty."
QString Texts::usernameRequired() const { return text(QT_TRID_NOOP("usernameRequired")); }

//% "Gold VIP"
QString Texts::vip() const { return text(QT_TRID_NOOP("vip")); }

//% "Membership expired"
QString Texts::vipExpired() const { return text(QT_TRID_NOOP("vipExpired")); }

//% "This feature is for Black Gold members only."
QString Texts::vipTipsDesc() const { return text(QT_TRID_NOOP("vipTipsDesc")); }

//% "VPN configuration was not authorized"
QString Texts::vpnAuthFailed() const { return text(QT_TRID_NOOP("vpnAuthFailed")); }

//% "Smart mode:\n"
//% "Automatically picks the best route for your network. Good for most cases.\n"
//% "\n"
//% "Global mode (Black Gold only):\n"
//% "Routes all device traffic through the VPN for higher speed, lower latency, and extra security. "
//% "Unlocks TikTok, Netflix, ChatGPT, and similar services.\n"
//% "\n"
//% "Note: Domestic apps may be slower in global mode."
QString Texts::vpnDesc() const { return text(QT_TRID_NOOP("vpnDesc")); }

//% "WeChat Pay"
QString Texts::wxpay() const { return text(QT_TRID_NOOP("wxpay")); }
// clang-format on
