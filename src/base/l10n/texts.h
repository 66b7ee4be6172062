#pragma once

#include <QString>

// The texts of the interface, read by key in the current language. The tables are Qt Linguist
// files (velka_en.ts, velka_cn.ts; id-based, the key is the id and the English text its source),
// compiled by lrelease and embedded under ":/l10n".
//
// The current language is process-wide: load() switches it for every accessor at once, so a text
// read after a switch is in the new language wherever it is read. The English table stays loaded
// beneath the current one; a key the current table lacks reads as its English text.
class Texts
{
public:
  // The accessor for code without a page of its own (controllers, the process manager).
  static const Texts &current();

  // Makes localeName ("en", "cn", "en_US", ...) the current language and returns the accessor.
  // A name without a table of its own or of its language shows the English texts. tableDir is
  // where the language tables lie ("velka_<name>.qm"); the English table is always the built-in one.
  static const Texts &load(const QString &localeName, const QString &tableDir = QStringLiteral(":/l10n"));
  // The current language as last loaded, in canonical form ("en", "cn", "en_US"); "en" before any load.
  static QString localeName();

  QString aboutUs() const;
  QString accountNotEmpty() const;
  QString alipay() const;
  QString appName() const;
  QString autoScrollOff() const;
  QString autoScrollOn() const;
  QString back() const;
  QString backup() const;
  QString backUpAddress() const;
  QString backupNeedsHttps() const;
  QString blackMemberPrefix() const;
  QString buyTips() const;
  QString cancel() const;
  QString checkUpdate() const;
  QString clearLogs() const;
  QString close() const;
  QString confirm() const;
  QString confirmClearLogs() const;
  QString connectAtStart() const;
  QString connectAtStartDesc() const;
  QString connectOff() const;
  QString connectOn() const;
  QString connectFailed() const;
  QString coreStartFailed(const QString &reason) const;
  QString coreStartTimedOut(int seconds) const;
  // how: what starts it on this system (CoreService::startHint).
  QString tunnelServiceDown(const QString &how) const;
  QString contactShort() const;
  QString copy() const;
  QString copyAllLogs() const;
  QString copySuccess() const;
  QString debugLogTitle() const;
  QString deleteAccount() const;
  QString deleteAccountTIps() const;
  QString deleteDevice() const;
  QString deviceCount() const;
  QString deviceId() const;
  QString deviceUnit() const;
  QString enterAccount() const;
  QString enterDebug() const;
  QString enterIp() const;
  QString enterPassword() const;
  QString expired() const;
  QString expiredTime() const;
  QString expireMessage() const;
  QString expireSuffix() const;
  QString expireTitle() const;
  QString freeVIP() const;
  QString globalMode() const;
  QString goldMemberPrefix() const;
  QString guestCountdown() const;
  QString haveAccount() const;
  QString ip() const;
  QString kickOut() const;
  QString langChinese() const;
  QString langEnglish() const;
  QString language() const;
  QString latest() const;
  QString locationSvipOnly() const;
  QString logCleared() const;
  QString logCopied() const;
  QString logIssueCannotConnect() const;
  QString logIssueNoInternet() const;
  QString logIssueSlow() const;
  QString logIssueUnstable() const;
  QString logoutAccount() const;
  QString longTime() const;
  QString menuHome() const;
  QString menuLocation() const;
  QString menuLog() const;
  QString menuMsg() const;
  QString menuService() const;
  QString menuShare() const;
  QString minimise() const;
  QString modeDesc() const;
  QString modifyPassword() const;
  QString networkPrefix() const;
  QString newVersionTips() const;
  QString noLogsHint() const;
  QString noPlans() const;
  QString ok() const;
  QString okGood() const;
  QString online() const;
  QString otherDeviceMsg() const;
  QString otherDeviceTitle() const;
  QString password() const;
  QString passwordNotEmpty() const;
  QString passwordRequired() const;
  QString pay() const;
  QString payBrowserTips() const;
  QString payBuyDesc() const;
  QString peopleUnit() const;
  QString privacy() const;
  QString qrSaveFailed() const;
  QString quitApp() const;
  QString rechargeTipsShort() const;
  QString refreshLogs() const;
  QString reg() const;
  QString renew() const;
  QString reportFailed() const;
  QString reportLog() const;
  QString reportLogDesc() const;
  QString reportLogHint() const;
  QString reportLogTitle() const;
  QString reportNoLog() const;
  QString reportRemark() const;
  QString reportSubmit() const;
  QString reportSuccess() const;
  QString self() const;
  QString setSuccess() const;
  QString settings() const;
  QString shareLink() const;
  QString shareNum() const;
  QString shareQrCode() const;
  QString shareVip() const;
  QString showWindow() const;
  QString sign() const;
  QString signInOrUp() const;
  QString sigout() const;
  QString slogan() const;
  QString smartMode() const;
  QString startAtLogin() const;
  QString startAtLoginDesc() const;
  QString startAtLoginFailed() const;
  QString startFailedOtherVpn() const;
  QString statusConnected() const;
  QString statusConnecting() const;
  QString statusDisconnected() const;
  QString statusDisconnecting() const;
  QString statusReconnecting() const;
  QString showPassword() const;
  QString accountTitle() const;
  QString unreadMessages() const;
  QString browserUnavailable() const;
  QString payNoAddress() const;
  // The update: its download, what went wrong, and installing it by hand.
  QString updateDownloading() const;
  QString updateFeedUnreadable() const;
  QString updateNotListed() const;
  QString updateRefused() const;
  QString updateDownloadFailed() const;
  QString updateStorageFailed() const;
  QString updateNotGenuine() const;
  QString updateReady() const;
  QString updateInstallByHand(const QString &path) const;
  // The loading indicator, to assistive technology.
  QString loading() const;
  QString svip() const;
  // "Tap 3 more times to view logs"
  QString tapMoreToLogs(int count) const;
  QString viewLog() const;
  QString terms() const;
  QString tips() const;
  // "Connected for 00:12:05. Upload 1.2 MB/s, download 8.4 MB/s."
  QString trafficSpoken(const QString &time, const QString &up, const QString &down) const;
  // "Connected for 00:12:05."
  QString trafficTime(const QString &time) const;
  // "This session: 12.3 MB sent, 456 MB received"
  QString trafficTotals(const QString &sent, const QString &received) const;
  QString tunnelLostCoreEnded() const;
  QString tunnelLostOtherVpn() const;
  QString tunnelLostTitle() const;
  QString unitDay() const;
  QString unitHour() const;
  QString unitMinute() const;
  QString updateNow() const;
  QString upgradeSvip() const;
  QString username() const;
  QString usernameRequired() const;
  QString vip() const;
  QString vipExpired() const;
  QString vipTipsDesc() const;
  QString vpnAuthFailed() const;
  QString vpnDesc() const;
  QString wxpay() const;

private:
  Texts() = default;
  static QString text(const char *id);
};
