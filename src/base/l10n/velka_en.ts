<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="aboutUs">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="accountNotEmpty">
        <source>Username cannot be empty</source>
        <translation>Username cannot be empty</translation>
    </message>
    <message id="alipay">
        <source>Alipay</source>
        <translation>Alipay</translation>
    </message>
    <message id="appName">
        <source>Velka VPN</source>
        <translation>Velka VPN</translation>
    </message>
    <message id="autoScrollOff">
        <source>Auto-scroll off</source>
        <translation>Auto-scroll off</translation>
    </message>
    <message id="autoScrollOn">
        <source>Auto-scroll on</source>
        <translation>Auto-scroll on</translation>
    </message>
    <message id="back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="backup">
        <source>Backup address</source>
        <translation>Backup address</translation>
    </message>
    <message id="backUpAddress">
        <source>Backup address</source>
        <translation>Backup address</translation>
    </message>
    <message id="backupNeedsHttps">
        <source>The backup address must start with https:// (plain http:// only for this computer's own address, such as 127.0.0.1).</source>
        <translation>The backup address must start with https:// (plain http:// only for this computer's own address, such as 127.0.0.1).</translation>
    </message>
    <message id="blackMemberPrefix">
        <source>Black Gold, </source>
        <translation>Black Gold, </translation>
    </message>
    <message id="browserUnavailable">
        <source>No browser could be opened. Copy the address and open it in a browser yourself:</source>
        <translation>No browser could be opened. Copy the address and open it in a browser yourself:</translation>
    </message>
    <message id="buyTips">
        <source>Purchase notes</source>
        <translation>Purchase notes</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="checkUpdate">
        <source>Check for updates</source>
        <translation>Check for updates</translation>
    </message>
    <message id="clearLogs">
        <source>Clear logs</source>
        <translation>Clear logs</translation>
    </message>
    <message id="close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="confirm">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="confirmClearLogs">
        <source>Clear all logs?</source>
        <translation>Clear all logs?</translation>
    </message>
    <message id="connectAtStart">
        <source>Connect at start</source>
        <translation>Connect at start</translation>
    </message>
    <message id="connectAtStartDesc">
        <source>Connect to the last location</source>
        <translation>Connect to the last location</translation>
    </message>
    <message id="connectOff">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="connectFailed">
        <source>Connection failed</source>
        <translation>Connection failed</translation>
    </message>
    <message id="connectOn">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="contactShort">
        <source>Need help? Contact</source>
        <translation>Need help? Contact</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="copyAllLogs">
        <source>Copy all logs</source>
        <translation>Copy all logs</translation>
    </message>
    <message id="copySuccess">
        <source>Copied. You can paste it now.</source>
        <translation>Copied. You can paste it now.</translation>
    </message>
    <message id="coreStartFailed">
        <source>The tunnel did not start: %1</source>
        <translation>The tunnel did not start: %1</translation>
    </message>
    <message id="coreStartTimedOut">
        <source>The tunnel did not start within %1 seconds.</source>
        <translation>The tunnel did not start within %1 seconds.</translation>
    </message>
    <message id="debugLogTitle">
        <source>Sing-Box debug log</source>
        <translation>Sing-Box debug log</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete account</source>
        <translation>Delete account</translation>
    </message>
    <message id="deleteAccountTIps">
        <source>Delete this account?</source>
        <translation>Delete this account?</translation>
    </message>
    <message id="deleteDevice">
        <source>Remove device</source>
        <translation>Remove device</translation>
    </message>
    <message id="deviceCount">
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message id="deviceId">
        <source>Device ID</source>
        <translation>Device ID</translation>
    </message>
    <message id="deviceUnit">
        <source></source>
        <translation></translation>
    </message>
    <message id="enterAccount">
        <source>Enter username</source>
        <translation>Enter username</translation>
    </message>
    <message id="enterDebug">
        <source>Debug mode enabled</source>
        <translation>Debug mode enabled</translation>
    </message>
    <message id="enterIp">
        <source>Enter a domain or IP address</source>
        <translation>Enter a domain or IP address</translation>
    </message>
    <message id="enterPassword">
        <source>Enter password</source>
        <translation>Enter password</translation>
    </message>
    <message id="expired">
        <source>Expired</source>
        <translation>Expired</translation>
    </message>
    <message id="expiredTime">
        <source>Expires</source>
        <translation>Expires</translation>
    </message>
    <message id="expireMessage">
        <source>Your membership has expired. Renew now?
If you just paid, please wait a moment.</source>
        <translation>Your membership has expired. Renew now?
If you just paid, please wait a moment.</translation>
    </message>
    <message id="expireSuffix">
        <source> left</source>
        <translation> left</translation>
    </message>
    <message id="expireTitle">
        <source>Membership expired</source>
        <translation>Membership expired</translation>
    </message>
    <message id="freeVIP">
        <source>Free VIP</source>
        <translation>Free VIP</translation>
    </message>
    <message id="globalMode">
        <source>Global mode</source>
        <translation>Global mode</translation>
    </message>
    <message id="goldMemberPrefix">
        <source>Gold VIP, </source>
        <translation>Gold VIP, </translation>
    </message>
    <message id="guestCountdown">
        <source>Trial </source>
        <translation>Trial </translation>
    </message>
    <message id="haveAccount">
        <source>Already have an account</source>
        <translation>Already have an account</translation>
    </message>
    <message id="ip">
        <source>Enter domain / IP</source>
        <translation>Enter domain / IP</translation>
    </message>
    <message id="kickOut">
        <source>Remove device</source>
        <translation>Remove device</translation>
    </message>
    <message id="langChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="langEnglish">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="latest">
        <source>You are on the latest version.</source>
        <translation>You are on the latest version.</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message id="locationSvipOnly">
        <source>Changing country or region is for Black Gold members only.</source>
        <translation>Changing country or region is for Black Gold members only.</translation>
    </message>
    <message id="logCleared">
        <source>Logs cleared</source>
        <translation>Logs cleared</translation>
    </message>
    <message id="logCopied">
        <source>Logs copied to clipboard</source>
        <translation>Logs copied to clipboard</translation>
    </message>
    <message id="logIssueCannotConnect">
        <source>Cannot connect</source>
        <translation>Cannot connect</translation>
    </message>
    <message id="logIssueNoInternet">
        <source>Connected, no internet</source>
        <translation>Connected, no internet</translation>
    </message>
    <message id="logIssueSlow">
        <source>Very slow</source>
        <translation>Very slow</translation>
    </message>
    <message id="logIssueUnstable">
        <source>Keeps disconnecting</source>
        <translation>Keeps disconnecting</translation>
    </message>
    <message id="logoutAccount">
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message id="longTime">
        <source>Total time</source>
        <translation>Total time</translation>
    </message>
    <message id="menuHome">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="menuLocation">
        <source>Locations</source>
        <translation>Locations</translation>
    </message>
    <message id="menuLog">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="menuMsg">
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message id="menuService">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="menuShare">
        <source>Free VIP</source>
        <translation>Free VIP</translation>
    </message>
    <message id="minimise">
        <source>Minimise</source>
        <translation>Minimise</translation>
    </message>
    <message id="modeDesc">
        <source>Acceleration modes</source>
        <translation>Acceleration modes</translation>
    </message>
    <message id="modifyPassword">
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message id="networkPrefix">
        <source>Network: </source>
        <translation>Network: </translation>
    </message>
    <message id="newVersionTips">
        <source>New version available</source>
        <translation>New version available</translation>
    </message>
    <message id="noLogsHint">
        <source>No logs yet
Logs appear after you connect</source>
        <translation>No logs yet
Logs appear after you connect</translation>
    </message>
    <message id="noPlans">
        <source>No plans available</source>
        <translation>No plans available</translation>
    </message>
    <message id="ok">
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message id="okGood">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="online">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="otherDeviceMsg">
        <source>Another device is using this account. Remove it first, or sign out from that device.</source>
        <translation>Another device is using this account. Remove it first, or sign out from that device.</translation>
    </message>
    <message id="otherDeviceTitle">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="passwordNotEmpty">
        <source>Password cannot be empty</source>
        <translation>Password cannot be empty</translation>
    </message>
    <message id="passwordRequired">
        <source>Password cannot be empty.</source>
        <translation>Password cannot be empty.</translation>
    </message>
    <message id="pay">
        <source>Pay</source>
        <translation>Pay</translation>
    </message>
    <message id="payBrowserTips">
        <source>Finish payment in the browser, then return to the home screen to sync your membership.</source>
        <translation>Finish payment in the browser, then return to the home screen to sync your membership.</translation>
    </message>
    <message id="payBuyDesc">
        <source>1. Payment is confirmed only after it succeeds and time is credited.
2. If anything goes wrong, disconnect the accelerator first.
3. Time is usually credited within 15 minutes.
4. If it is still missing after 15 minutes, restart the app or sign in again. Contact us and we will credit extra 1–10 days after confirmation.</source>
        <translation>1. Payment is confirmed only after it succeeds and time is credited.
2. If anything goes wrong, disconnect the accelerator first.
3. Time is usually credited within 15 minutes.
4. If it is still missing after 15 minutes, restart the app or sign in again. Contact us and we will credit extra 1–10 days after confirmation.</translation>
    </message>
    <message id="payNoAddress">
        <source>The service gave no payment page for this order. Try again in a moment.</source>
        <translation>The service gave no payment page for this order. Try again in a moment.</translation>
    </message>
    <message id="peopleUnit">
        <source></source>
        <translation></translation>
    </message>
    <message id="privacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="qrSaveFailed">
        <source>Could not save the QR code.</source>
        <translation>Could not save the QR code.</translation>
    </message>
    <message id="quitApp">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="rechargeTipsShort">
        <source>Prices are in USD and converted at checkout. If time is missing after payment, restart the app or contact support.</source>
        <translation>Prices are in USD and converted at checkout. If time is missing after payment, restart the app or contact support.</translation>
    </message>
    <message id="refreshLogs">
        <source>Refresh logs</source>
        <translation>Refresh logs</translation>
    </message>
    <message id="reg">
        <source>Create account</source>
        <translation>Create account</translation>
    </message>
    <message id="renew">
        <source>Renew</source>
        <translation>Renew</translation>
    </message>
    <message id="reportFailed">
        <source>Upload failed. Please try again.</source>
        <translation>Upload failed. Please try again.</translation>
    </message>
    <message id="reportLog">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="reportLogDesc">
        <source>If you have connection issues, send logs so we can investigate.</source>
        <translation>If you have connection issues, send logs so we can investigate.</translation>
    </message>
    <message id="reportLogHint">
        <source>Logs will be sent to our team to diagnose the issue.</source>
        <translation>Logs will be sent to our team to diagnose the issue.</translation>
    </message>
    <message id="reportLogTitle">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="reportNoLog">
        <source>No logs yet. Connect once first.</source>
        <translation>No logs yet. Connect once first.</translation>
    </message>
    <message id="reportRemark">
        <source>More details (optional)</source>
        <translation>More details (optional)</translation>
    </message>
    <message id="reportSubmit">
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message id="reportSuccess">
        <source>Logs uploaded. Thanks.</source>
        <translation>Logs uploaded. Thanks.</translation>
    </message>
    <message id="self">
        <source>This device</source>
        <translation>This device</translation>
    </message>
    <message id="setSuccess">
        <source>Saved.</source>
        <translation>Saved.</translation>
    </message>
    <message id="settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="shareLink">
        <source>Share link</source>
        <translation>Share link</translation>
    </message>
    <message id="shareNum">
        <source>Invites</source>
        <translation>Invites</translation>
    </message>
    <message id="shareQrCode">
        <source>Share QR code</source>
        <translation>Share QR code</translation>
    </message>
    <message id="shareVip">
        <source>Invite friends, get free VIP</source>
        <translation>Invite friends, get free VIP</translation>
    </message>
    <message id="showWindow">
        <source>Show Velka</source>
        <translation>Show Velka</translation>
    </message>
    <message id="sign">
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message id="signInOrUp">
        <source>Sign in / Sign up</source>
        <translation>Sign in / Sign up</translation>
    </message>
    <message id="sigout">
        <source>Sign out this device</source>
        <translation>Sign out this device</translation>
    </message>
    <message id="slogan">
        <source>Tap to connect the world</source>
        <translation>Tap to connect the world</translation>
    </message>
    <message id="smartMode">
        <source>Smart mode</source>
        <translation>Smart mode</translation>
    </message>
    <message id="startAtLogin">
        <source>Start at login</source>
        <translation>Start at login</translation>
    </message>
    <message id="startAtLoginDesc">
        <source>Open Velka when you log in</source>
        <translation>Open Velka when you log in</translation>
    </message>
    <message id="startAtLoginFailed">
        <source>Could not change starting at login</source>
        <translation>Could not change starting at login</translation>
    </message>
    <message id="startFailedOtherVpn">
        <source>Failed to start. Disconnect other VPNs and try again.</source>
        <translation>Failed to start. Disconnect other VPNs and try again.</translation>
    </message>
    <message id="statusConnected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="statusConnecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="statusDisconnected">
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message id="statusReconnecting">
        <source>Reconnecting…</source>
        <translation>Reconnecting…</translation>
    </message>
    <message id="statusDisconnecting">
        <source>Disconnecting…</source>
        <translation>Disconnecting…</translation>
    </message>
    <message id="svip">
        <source>Black Gold</source>
        <translation>Black Gold</translation>
    </message>
    <message id="tapMoreToLogs">
        <source>Tap %1 more times to view logs</source>
        <translation>Tap %1 more times to view logs</translation>
    </message>
    <message id="terms">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="tips">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="trafficSpoken">
        <source>Connected for %1. Upload %2, download %3.</source>
        <translation>Connected for %1. Upload %2, download %3.</translation>
    </message>
    <message id="trafficTime">
        <source>Connected for %1.</source>
        <translation>Connected for %1.</translation>
    </message>
    <message id="trafficTotals">
        <source>This session: %1 sent, %2 received</source>
        <translation>This session: %1 sent, %2 received</translation>
    </message>
    <message id="tunnelLostCoreEnded">
        <source>The tunnel stopped unexpectedly.</source>
        <translation>The tunnel stopped unexpectedly.</translation>
    </message>
    <message id="tunnelLostOtherVpn">
        <source>Another VPN took over the network. Disconnect it, then connect again.</source>
        <translation>Another VPN took over the network. Disconnect it, then connect again.</translation>
    </message>
    <message id="tunnelLostTitle">
        <source>Velka VPN disconnected</source>
        <translation>Velka VPN disconnected</translation>
    </message>
    <message id="unitDay">
        <source> days</source>
        <translation> days</translation>
    </message>
    <message id="unitHour">
        <source> hours</source>
        <translation> hours</translation>
    </message>
    <message id="unitMinute">
        <source> minutes</source>
        <translation> minutes</translation>
    </message>
    <message id="updateNow">
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message id="upgradeSvip">
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message id="username">
        <source>Username</source>
        <translation>Username</translation>
    </message>
    <message id="usernameRequired">
        <source>Username cannot be empty.</source>
        <translation>Username cannot be empty.</translation>
    </message>
    <message id="viewLog">
        <source>View log</source>
        <translation>View log</translation>
    </message>
    <message id="vip">
        <source>Gold VIP</source>
        <translation>Gold VIP</translation>
    </message>
    <message id="vipExpired">
        <source>Membership expired</source>
        <translation>Membership expired</translation>
    </message>
    <message id="vipTipsDesc">
        <source>This feature is for Black Gold members only.</source>
        <translation>This feature is for Black Gold members only.</translation>
    </message>
    <message id="tunnelServiceDown">
        <source>The tunnel service is not running. Start it: %1</source>
        <translation>The tunnel service is not running. Start it: %1</translation>
    </message>
    <message id="vpnAuthFailed">
        <source>VPN configuration was not authorized</source>
        <translation>VPN configuration was not authorized</translation>
    </message>
    <message id="vpnDesc">
        <source>Smart mode:
Automatically picks the best route for your network. Good for most cases.

Global mode (Black Gold only):
Routes all device traffic through the VPN for higher speed, lower latency, and extra security. Unlocks TikTok, Netflix, ChatGPT, and similar services.

Note: Domestic apps may be slower in global mode.</source>
        <translation>Smart mode:
Automatically picks the best route for your network. Good for most cases.

Global mode (Black Gold only):
Routes all device traffic through the VPN for higher speed, lower latency, and extra security. Unlocks TikTok, Netflix, ChatGPT, and similar services.

Note: Domestic apps may be slower in global mode.</translation>
    </message>
    <message id="wxpay">
        <source>WeChat Pay</source>
        <translation>WeChat Pay</translation>
    </message>
    <message id="showPassword">
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message id="unreadMessages">
        <source>Unread messages</source>
        <translation>Unread messages</translation>
    </message>
    <message id="accountTitle">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="updateDownloading">
        <source>Downloading the update…</source>
        <translation>Downloading the update…</translation>
    </message>
    <message id="updateFeedUnreadable">
        <source>The new version could not be found. Try again later.</source>
        <translation>The new version could not be found. Try again later.</translation>
    </message>
    <message id="updateNotListed">
        <source>The new version is not ready to download yet. Try again later.</source>
        <translation>The new version is not ready to download yet. Try again later.</translation>
    </message>
    <message id="updateRefused">
        <source>The update offered is not safe to download, so it was refused.</source>
        <translation>The update offered is not safe to download, so it was refused.</translation>
    </message>
    <message id="updateDownloadFailed">
        <source>The update could not be downloaded. Check the connection and try again.</source>
        <translation>The update could not be downloaded. Check the connection and try again.</translation>
    </message>
    <message id="updateStorageFailed">
        <source>The update could not be saved. The disk may be full.</source>
        <translation>The update could not be saved. The disk may be full.</translation>
    </message>
    <message id="updateNotGenuine">
        <source>The downloaded update is not genuine and was deleted.</source>
        <translation>The downloaded update is not genuine and was deleted.</translation>
    </message>
    <message id="updateReady">
        <source>Update ready</source>
        <translation>Update ready</translation>
    </message>
    <message id="updateInstallByHand">
        <source>The update is downloaded and checked. Install it from the folder that opens:
%1</source>
        <translation>The update is downloaded and checked. Install it from the folder that opens:
%1</translation>
    </message>
</context>
</TS>
