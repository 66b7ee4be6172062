<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name></name>
    <message id="aboutUs">
        <source>About</source>
        <translation>关于我们</translation>
    </message>
    <message id="accountNotEmpty">
        <source>Username cannot be empty</source>
        <translation>用户名不能为空</translation>
    </message>
    <message id="alipay">
        <source>Alipay</source>
        <translation>支付宝支付</translation>
    </message>
    <message id="appName">
        <source>Velka VPN</source>
        <translation>维卡VPN</translation>
    </message>
    <message id="autoScrollOff">
        <source>Auto-scroll off</source>
        <translation>已关闭自动滚动</translation>
    </message>
    <message id="autoScrollOn">
        <source>Auto-scroll on</source>
        <translation>已开启自动滚动</translation>
    </message>
    <message id="back">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="backup">
        <source>Backup address</source>
        <translation>备用地址</translation>
    </message>
    <message id="backUpAddress">
        <source>Backup address</source>
        <translation>备用地址</translation>
    </message>
    <message id="backupNeedsHttps">
        <source>The backup address must start with https:// (plain http:// only for this computer's own address, such as 127.0.0.1).</source>
        <translation>备用地址必须以 https:// 开头（只有本机地址，如 127.0.0.1，可以用 http://）。</translation>
    </message>
    <message id="blackMemberPrefix">
        <source>Black Gold, </source>
        <translation>黑金会员，</translation>
    </message>
    <message id="browserUnavailable">
        <source>No browser could be opened. Copy the address and open it in a browser yourself:</source>
        <translation>无法打开浏览器。请复制下面的地址，自行在浏览器中打开：</translation>
    </message>
    <message id="buyTips">
        <source>Purchase notes</source>
        <translation>购买须知</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="checkUpdate">
        <source>Check for updates</source>
        <translation>检查更新</translation>
    </message>
    <message id="clearLogs">
        <source>Clear logs</source>
        <translation>清空日志</translation>
    </message>
    <message id="close">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="confirm">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="confirmClearLogs">
        <source>Clear all logs?</source>
        <translation>确定清空全部日志吗？</translation>
    </message>
    <message id="connectAtStart">
        <source>Connect at start</source>
        <translation>启动时连接</translation>
    </message>
    <message id="connectAtStartDesc">
        <source>Connect to the last location</source>
        <translation>自动连接上次使用的位置</translation>
    </message>
    <message id="connectOff">
        <source>Disconnect</source>
        <translation>关闭维卡</translation>
    </message>
    <message id="connectFailed">
        <source>Connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message id="connectOn">
        <source>Connect</source>
        <translation>开启维卡</translation>
    </message>
    <message id="contactShort">
        <source>Need help? Contact</source>
        <translation>有问题可联系</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message id="copyAllLogs">
        <source>Copy all logs</source>
        <translation>复制全部日志</translation>
    </message>
    <message id="copySuccess">
        <source>Copied. You can paste it now.</source>
        <translation>复制成功，快去粘贴吧！</translation>
    </message>
    <message id="coreStartFailed">
        <source>The tunnel did not start: %1</source>
        <translation>隧道未能启动：%1</translation>
    </message>
    <message id="coreStartTimedOut">
        <source>The tunnel did not start within %1 seconds.</source>
        <translation>隧道未能在 %1 秒内启动。</translation>
    </message>
    <message id="debugLogTitle">
        <source>Sing-Box debug log</source>
        <translation>Sing-Box 调试日志</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete account</source>
        <translation>删除账号</translation>
    </message>
    <message id="deleteAccountTIps">
        <source>Delete this account?</source>
        <translation>确定删除当前账号吗？</translation>
    </message>
    <message id="deleteDevice">
        <source>Remove device</source>
        <translation>移除设备</translation>
    </message>
    <message id="deviceCount">
        <source>Devices</source>
        <translation>设备数量</translation>
    </message>
    <message id="deviceId">
        <source>Device ID</source>
        <translation>设备ID</translation>
    </message>
    <message id="deviceUnit">
        <source></source>
        <translation>台</translation>
    </message>
    <message id="enterAccount">
        <source>Enter username</source>
        <translation>请输入账号</translation>
    </message>
    <message id="enterDebug">
        <source>Debug mode enabled</source>
        <translation>已进入调试模式</translation>
    </message>
    <message id="enterIp">
        <source>Enter a domain or IP address</source>
        <translation>请输入域名或IP地址</translation>
    </message>
    <message id="enterPassword">
        <source>Enter password</source>
        <translation>请输入密码</translation>
    </message>
    <message id="expired">
        <source>Expired</source>
        <translation>过期</translation>
    </message>
    <message id="expiredTime">
        <source>Expires</source>
        <translation>到期时间</translation>
    </message>
    <message id="expireMessage">
        <source>Your membership has expired. Renew now?
If you just paid, please wait a moment.</source>
        <translation>您的账户已经过期，是否继续购买？
如果您刚刚买完请耐心等待！</translation>
    </message>
    <message id="expireSuffix">
        <source> left</source>
        <translation>后到期</translation>
    </message>
    <message id="expireTitle">
        <source>Membership expired</source>
        <translation>会员已到期</translation>
    </message>
    <message id="freeVIP">
        <source>Free VIP</source>
        <translation>免费会员</translation>
    </message>
    <message id="globalMode">
        <source>Global mode</source>
        <translation>全局模式</translation>
    </message>
    <message id="goldMemberPrefix">
        <source>Gold VIP, </source>
        <translation>黄金会员，</translation>
    </message>
    <message id="guestCountdown">
        <source>Trial </source>
        <translation>游客体验倒计时</translation>
    </message>
    <message id="haveAccount">
        <source>Already have an account</source>
        <translation>已有账号</translation>
    </message>
    <message id="ip">
        <source>Enter domain / IP</source>
        <translation>请输入域名/IP</translation>
    </message>
    <message id="kickOut">
        <source>Remove device</source>
        <translation>移除设备</translation>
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
        <translation>语言</translation>
    </message>
    <message id="latest">
        <source>You are on the latest version.</source>
        <translation>当前已是最新版本</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <translation>正在加载…</translation>
    </message>
    <message id="locationSvipOnly">
        <source>Changing country or region is for Black Gold members only.</source>
        <translation>切换国家或地区仅限黑金会员使用</translation>
    </message>
    <message id="logCleared">
        <source>Logs cleared</source>
        <translation>日志已清空</translation>
    </message>
    <message id="logCopied">
        <source>Logs copied to clipboard</source>
        <translation>日志已复制到剪贴板</translation>
    </message>
    <message id="logIssueCannotConnect">
        <source>Cannot connect</source>
        <translation>无法连接</translation>
    </message>
    <message id="logIssueNoInternet">
        <source>Connected, no internet</source>
        <translation>连接成功但无法上网</translation>
    </message>
    <message id="logIssueSlow">
        <source>Very slow</source>
        <translation>网速很慢</translation>
    </message>
    <message id="logIssueUnstable">
        <source>Keeps disconnecting</source>
        <translation>连接经常断开</translation>
    </message>
    <message id="logoutAccount">
        <source>Sign out</source>
        <translation>退出登录</translation>
    </message>
    <message id="longTime">
        <source>Total time</source>
        <translation>累计时长</translation>
    </message>
    <message id="menuHome">
        <source>Home</source>
        <translation>首页</translation>
    </message>
    <message id="menuLocation">
        <source>Locations</source>
        <translation>线路</translation>
    </message>
    <message id="menuLog">
        <source>Feedback</source>
        <translation>问题反馈</translation>
    </message>
    <message id="menuMsg">
        <source>Messages</source>
        <translation>消息中心</translation>
    </message>
    <message id="menuService">
        <source>Support</source>
        <translation>联系客服</translation>
    </message>
    <message id="menuShare">
        <source>Free VIP</source>
        <translation>免费领会员</translation>
    </message>
    <message id="minimise">
        <source>Minimise</source>
        <translation>最小化</translation>
    </message>
    <message id="modeDesc">
        <source>Acceleration modes</source>
        <translation>加速模式说明</translation>
    </message>
    <message id="modifyPassword">
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message id="networkPrefix">
        <source>Network: </source>
        <translation>当前线路：</translation>
    </message>
    <message id="newVersionTips">
        <source>New version available</source>
        <translation>发现新版本</translation>
    </message>
    <message id="noLogsHint">
        <source>No logs yet
Logs appear after you connect</source>
        <translation>暂无日志
启动VPN后将显示日志</translation>
    </message>
    <message id="noPlans">
        <source>No plans available</source>
        <translation>暂无套餐</translation>
    </message>
    <message id="ok">
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message id="okGood">
        <source>OK</source>
        <translation>好的</translation>
    </message>
    <message id="online">
        <source>Support</source>
        <translation>在线客服</translation>
    </message>
    <message id="otherDeviceMsg">
        <source>Another device is using this account. Remove it first, or sign out from that device.</source>
        <translation>当前账号上有其他设备，请移除其他设备或者使用其他设备移除当前设备！</translation>
    </message>
    <message id="otherDeviceTitle">
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message id="password">
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message id="passwordNotEmpty">
        <source>Password cannot be empty</source>
        <translation>密码不能为空</translation>
    </message>
    <message id="passwordRequired">
        <source>Password cannot be empty.</source>
        <translation>密码不能为空</translation>
    </message>
    <message id="pay">
        <source>Pay</source>
        <translation>支付</translation>
    </message>
    <message id="payBrowserTips">
        <source>Finish payment in the browser, then return to the home screen to sync your membership.</source>
        <translation>在浏览器完成支付后，返回首页即可同步所购买的会员时长。</translation>
    </message>
    <message id="payBuyDesc">
        <source>1. Payment is confirmed only after it succeeds and time is credited.
2. If anything goes wrong, disconnect the accelerator first.
3. Time is usually credited within 15 minutes.
4. If it is still missing after 15 minutes, restart the app or sign in again. Contact us and we will credit extra 1–10 days after confirmation.</source>
        <translation>1.支付成功以“付款成功并时间到账”为准
2.支付过程中出现问题请先断开加速器
3.支付后15分钟内到账
4.15分钟后重启app或重新登录发现还未到账，请向我们反馈，确认后会补偿并赠送1-10天</translation>
    </message>
    <message id="payNoAddress">
        <source>The service gave no payment page for this order. Try again in a moment.</source>
        <translation>服务没有给出此订单的支付页面，请稍后再试。</translation>
    </message>
    <message id="peopleUnit">
        <source></source>
        <translation>人</translation>
    </message>
    <message id="privacy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="qrSaveFailed">
        <source>Could not save the QR code.</source>
        <translation>二维码保存失败</translation>
    </message>
    <message id="quitApp">
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message id="rechargeTipsShort">
        <source>Prices are in USD and converted at checkout. If time is missing after payment, restart the app or contact support.</source>
        <translation>温馨提示：页面显示为美元价格，支付时自动转换成常用货币。到账异常请重启或联系客服。</translation>
    </message>
    <message id="refreshLogs">
        <source>Refresh logs</source>
        <translation>刷新日志</translation>
    </message>
    <message id="reg">
        <source>Create account</source>
        <translation>注册账号</translation>
    </message>
    <message id="renew">
        <source>Renew</source>
        <translation>续费</translation>
    </message>
    <message id="reportFailed">
        <source>Upload failed. Please try again.</source>
        <translation>上传失败，请重试</translation>
    </message>
    <message id="reportLog">
        <source>Feedback</source>
        <translation>问题反馈</translation>
    </message>
    <message id="reportLogDesc">
        <source>If you have connection issues, send logs so we can investigate.</source>
        <translation>遇到连接问题时，请上传日志，方便我们排查。</translation>
    </message>
    <message id="reportLogHint">
        <source>Logs will be sent to our team to diagnose the issue.</source>
        <translation>日志将发送给我们的团队，用于排查问题。</translation>
    </message>
    <message id="reportLogTitle">
        <source>Feedback</source>
        <translation>问题反馈</translation>
    </message>
    <message id="reportNoLog">
        <source>No logs yet. Connect once first.</source>
        <translation>暂无日志，请先连接一次</translation>
    </message>
    <message id="reportRemark">
        <source>More details (optional)</source>
        <translation>补充说明（选填）</translation>
    </message>
    <message id="reportSubmit">
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message id="reportSuccess">
        <source>Logs uploaded. Thanks.</source>
        <translation>日志已上传，感谢反馈</translation>
    </message>
    <message id="self">
        <source>This device</source>
        <translation>本机</translation>
    </message>
    <message id="setSuccess">
        <source>Saved.</source>
        <translation>设置成功</translation>
    </message>
    <message id="settings">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="shareLink">
        <source>Share link</source>
        <translation>链接分享</translation>
    </message>
    <message id="shareNum">
        <source>Invites</source>
        <translation>推荐人数</translation>
    </message>
    <message id="shareQrCode">
        <source>Share QR code</source>
        <translation>二维码分享</translation>
    </message>
    <message id="shareVip">
        <source>Invite friends, get free VIP</source>
        <translation>推荐好友，领取永久会员</translation>
    </message>
    <message id="showWindow">
        <source>Show Velka</source>
        <translation>显示维卡</translation>
    </message>
    <message id="sign">
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message id="signInOrUp">
        <source>Sign in / Sign up</source>
        <translation>登录/注册</translation>
    </message>
    <message id="sigout">
        <source>Sign out this device</source>
        <translation>退出本机账号</translation>
    </message>
    <message id="slogan">
        <source>Tap to connect the world</source>
        <translation>一键连接世界</translation>
    </message>
    <message id="smartMode">
        <source>Smart mode</source>
        <translation>智能模式</translation>
    </message>
    <message id="startAtLogin">
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message id="startAtLoginDesc">
        <source>Open Velka when you log in</source>
        <translation>登录电脑时打开维卡</translation>
    </message>
    <message id="startAtLoginFailed">
        <source>Could not change starting at login</source>
        <translation>无法更改登录时启动</translation>
    </message>
    <message id="startFailedOtherVpn">
        <source>Failed to start. Disconnect other VPNs and try again.</source>
        <translation>启动失败，请尝试断开其他VPN</translation>
    </message>
    <message id="statusConnected">
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message id="statusConnecting">
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message id="statusDisconnected">
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message id="statusReconnecting">
        <source>Reconnecting…</source>
        <translation>正在重新连接…</translation>
    </message>
    <message id="statusDisconnecting">
        <source>Disconnecting…</source>
        <translation>正在断开…</translation>
    </message>
    <message id="svip">
        <source>Black Gold</source>
        <translation>黑金会员</translation>
    </message>
    <message id="tapMoreToLogs">
        <source>Tap %1 more times to view logs</source>
        <translation>再点击%1次查看日志</translation>
    </message>
    <message id="terms">
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message id="tips">
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message id="trafficSpoken">
        <source>Connected for %1. Upload %2, download %3.</source>
        <translation>已连接 %1。上传 %2，下载 %3。</translation>
    </message>
    <message id="trafficTime">
        <source>Connected for %1.</source>
        <translation>已连接 %1。</translation>
    </message>
    <message id="trafficTotals">
        <source>This session: %1 sent, %2 received</source>
        <translation>本次连接：已发送 %1，已接收 %2</translation>
    </message>
    <message id="tunnelLostCoreEnded">
        <source>The tunnel stopped unexpectedly.</source>
        <translation>隧道意外停止。</translation>
    </message>
    <message id="tunnelLostOtherVpn">
        <source>Another VPN took over the network. Disconnect it, then connect again.</source>
        <translation>其他VPN占用了网络，请断开后重新连接。</translation>
    </message>
    <message id="tunnelLostTitle">
        <source>Velka VPN disconnected</source>
        <translation>维卡VPN已断开</translation>
    </message>
    <message id="unitDay">
        <source> days</source>
        <translation>天</translation>
    </message>
    <message id="unitHour">
        <source> hours</source>
        <translation>小时</translation>
    </message>
    <message id="unitMinute">
        <source> minutes</source>
        <translation>分钟</translation>
    </message>
    <message id="updateNow">
        <source>Update now</source>
        <translation>立即更新</translation>
    </message>
    <message id="upgradeSvip">
        <source>Upgrade</source>
        <translation>立即升级</translation>
    </message>
    <message id="username">
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message id="usernameRequired">
        <source>Username cannot be empty.</source>
        <translation>用户名不能为空</translation>
    </message>
    <message id="viewLog">
        <source>View log</source>
        <translation>查看日志</translation>
    </message>
    <message id="vip">
        <source>Gold VIP</source>
        <translation>黄金会员</translation>
    </message>
    <message id="vipExpired">
        <source>Membership expired</source>
        <translation>会员已到期</translation>
    </message>
    <message id="vipTipsDesc">
        <source>This feature is for Black Gold members only.</source>
        <translation>该功能仅限黑金会员使用</translation>
    </message>
    <message id="tunnelServiceDown">
        <source>The tunnel service is not running. Start it: %1</source>
        <translation>隧道服务未运行。请启动它：%1</translation>
    </message>
    <message id="vpnAuthFailed">
        <source>VPN configuration was not authorized</source>
        <translation>VPN 配置授权失败</translation>
    </message>
    <message id="vpnDesc">
        <source>Smart mode:
Automatically picks the best route for your network. Good for most cases.

Global mode (Black Gold only):
Routes all device traffic through the VPN for higher speed, lower latency, and extra security. Unlocks TikTok, Netflix, ChatGPT, and similar services.

Note: Domestic apps may be slower in global mode.</source>
        <translation>智能加速模式：
自动根据您的网络状况选择最优线路，帮助提升网络稳定性和速度，适用于大多数场景。

全局加速模式（黑金会员专享）：
开启后，维卡VPN会托管您设备的所有网络流量，确保所有访问的软件和网站都走维卡VPN的加速线路，提升整体网络速度和减少延迟。
优点：支持解锁TikTok、Netflix、ChatGPT等特殊使用场景，并且因为所有流量都通过维卡节点，能提供更高的安全性。

Tips：全局加速模式在使用国内应用时，可能会出现访问速度较慢等问题。</translation>
    </message>
    <message id="wxpay">
        <source>WeChat Pay</source>
        <translation>微信支付</translation>
    </message>
    <message id="showPassword">
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message id="unreadMessages">
        <source>Unread messages</source>
        <translation>有未读消息</translation>
    </message>
    <message id="accountTitle">
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message id="updateDownloading">
        <source>Downloading the update…</source>
        <translation>正在下载更新…</translation>
    </message>
    <message id="updateFeedUnreadable">
        <source>The new version could not be found. Try again later.</source>
        <translation>暂时无法获取新版本，请稍后重试。</translation>
    </message>
    <message id="updateNotListed">
        <source>The new version is not ready to download yet. Try again later.</source>
        <translation>新版本暂时还不能下载，请稍后重试。</translation>
    </message>
    <message id="updateRefused">
        <source>The update offered is not safe to download, so it was refused.</source>
        <translation>提供的更新下载不安全，已拒绝。</translation>
    </message>
    <message id="updateDownloadFailed">
        <source>The update could not be downloaded. Check the connection and try again.</source>
        <translation>无法下载更新，请检查网络后重试。</translation>
    </message>
    <message id="updateStorageFailed">
        <source>The update could not be saved. The disk may be full.</source>
        <translation>无法保存更新，磁盘可能已满。</translation>
    </message>
    <message id="updateNotGenuine">
        <source>The downloaded update is not genuine and was deleted.</source>
        <translation>下载的更新未通过校验，已删除。</translation>
    </message>
    <message id="updateReady">
        <source>Update ready</source>
        <translation>更新已就绪</translation>
    </message>
    <message id="updateInstallByHand">
        <source>The update is downloaded and checked. Install it from the folder that opens:
%1</source>
        <translation>更新已下载并通过校验。请在打开的文件夹中安装：
%1</translation>
    </message>
</context>
</TS>
