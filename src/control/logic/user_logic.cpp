#include "logic/user_logic.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "common/base_resp_error.h"
#include "common/detached_task.h"
#include "util/global.h"
#include "common/nav_key.h"
#include "common/route_names.h"
#include "common/ui_host.h"
#include "data/http_api.h"
#include "l10n/s.h"
#include "logic/updater.h"
#include "model/login_resp.h"
#include "model/update_resp.h"
#include "util/locale_codes.h"
#include "common/precise_sleep.h"
#include "velka_build_config.h"

Q_LOGGING_CATEGORY(lcUser, "velka.user", QtInfoMsg)

namespace {

Json text(const std::optional<QString> &value)
{
  return value ? Json(value->toStdString()) : Json();
}

// A steady clock, so that setting the system time can neither block a submit nor let a double
// press through.
qint64 steadyMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

UserLogic::UserLogic(HttpApi &api, QObject *parent) : UserLogic(api, Environment{}, parent) {}

UserLogic::UserLogic(HttpApi &api, Environment environment, QObject *parent)
    : QObject(parent), _api(api), _environment(std::move(environment)), _userInfo(Global::data().userInfo), _userSession(Global::data().userSession),
      _renewal(new QTimer(this))
{
  _renewal->setSingleShot(true);
  connect(_renewal, &QTimer::timeout, this, &UserLogic::checkLogin);
  runDetached(lcUser, "describing this device", initData());
}

// Changes only the member copy; _getUserInfo writes the record itself.
void UserLogic::setUserInfo(const UserResp &userInfo)
{
  _userInfo = userInfo;
  Q_EMIT changed();
}

std::optional<qint64> UserLogic::thisDeviceEid() const
{
  return Global::data().userInfo.eid;
}

bool UserLogic::isThisDevice(const UserSessionData &session) const
{
  // The eid must be present as well as equal: two empty optionals compare equal, so without the
  // first test a session with no device would pass for this one while our own eid is unknown.
  const std::optional<qint64> eid = session.device ? session.device->eid : std::nullopt;
  return eid && eid == thisDeviceEid();
}

QString UserLogic::knownPassword() const
{
  return _userInfo.realPassword.value_or(Global::data().password);
}

void UserLogic::setUserSession(const UserSessionResp &session)
{
  Global::data().userSession = session;
  _userSession = session;
  Global::saveProfile();
  Q_EMIT changed();
}

void UserLogic::describeDevice(DeviceResp &device, const DeviceInfo::Description &info, const QString &localeName)
{
  // Descriptive fields say what runs; flavor and simCode select the service's desktop
  // behaviour and stay the same on every system.
  device.brand = info.osName;
  device.deviceName = info.computerName;
  device.model = info.productName;
  device.osName = info.osName;
  device.osType = info.osName;
  device.osVersion = info.displayVersion;
  bool ok = false;
  const qint64 build = QString::fromLatin1(BuildConfig::buildNumber).toLongLong(&ok, 10);
  // A build number that does not parse as a decimal integer leaves the code empty rather than 0.
  device.appVersionCode = ok ? std::optional<qint64>(build) : std::nullopt;
  device.appVersionName = QString::fromLatin1(BuildConfig::version);
  if (!device.uuid) device.uuid = info.machineId; // once stored, never replaced
  device.packageName = QString::fromLatin1(BuildConfig::packageName);
  device.flavor = QStringLiteral("windows");
  device.simCode = QStringLiteral("46001");
  // "he_IL", "zh-Hans-CN": the language first, the region last when it is a region.
  const QStringList parts = QString(localeName).replace(QLatin1Char('-'), QLatin1Char('_')).section(QLatin1Char('.'), 0, 0).split(QLatin1Char('_'));
  device.language = LocaleCodes::preferredLanguage(parts.value(0));
  const QString region = parts.size() > 1 ? parts.last() : QString();
  // Accepts two capitals or three characters starting with a digit. "zh-Hans-CN" splits into zh,
  // Hans, CN and gives CN; "es-419" gives 419; "zh-Hans" ends in a four-letter script, so the
  // country stays empty. A lone "en" has no region either.
  const bool isRegion = (region.size() == 2 && region == region.toUpper()) || (region.size() == 3 && region.at(0).isDigit());
  device.deviceCountry = isRegion ? std::optional<QString>(LocaleCodes::preferredRegion(region)) : std::nullopt;
}

QCoro::Task<> UserLogic::initData()
{
  const QString locale = _environment.localeName ? _environment.localeName() : QLocale::system().name();
  describeDevice(Global::data().userDevice, _environment.device(), locale);
  checkLogin();
  co_return;
}

void UserLogic::checkLogin()
{
  runDetached(lcUser, "the device login", _checkLogin());
}

QCoro::Task<> UserLogic::_checkLogin()
{
  QPointer<UserLogic> self(this);
  try {
    GlobalData &data = Global::data();
    if (!data.token) {
      // A device login already on its way is not sent again: a second one would end the
      // session of the first, and whichever answer came last could leave a dead token.
      if (_deviceLoginInFlight) co_return;
      _deviceLoginInFlight = true;
      auto done = qScopeGuard([&] {
        if (self) _deviceLoginInFlight = false;
      });
      Json body = Json::object();
      body["loginType"] = "anonymous";
      body["account"] = text(data.userDevice.uuid);
      body["device"] = data.userDevice.toJson();
      body["referrer"] = text(data.userDevice.flavor);
      const LoginResp reply = co_await _api.post<LoginResp>(QStringLiteral("/v1/user/login"), body);
      if (!self) co_return;
      Global::data().password = reply.realPassword.value_or(QString());
      Global::data().token = reply.token;
      Global::saveProfile();
    }
    if (self) getUserInfo();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "device login failed:" << e.what();
  }
}

// The first rejection asks for a new session at once. Further ones without a successful user load
// between them wait, so that a service refusing each new session is not flooded with logins.
void UserLogic::sessionRejected()
{
  const int row = _rejectionsInARow++;
  if (row == 0) {
    checkLogin();
    return;
  }
  // The count has already gone up, so rejections that arrive during the wait still lengthen the
  // pause after it.
  if (_renewal->isActive()) return; // a new session is already on its way
  // The second rejection (row 1) waits one renewalPause, the third two, the fourth four; from the
  // eighth on it stays at 64, which also keeps the shift in range.
  const auto pause = _environment.renewalPause * (1 << std::min(row - 1, 6));
  qCInfo(lcUser) << "the service rejected" << (row + 1) << "sessions in a row: the next is asked for in" << pause.count() << "ms";
  _renewal->start(pause);
}

void UserLogic::getUserInfo()
{
  runDetached(lcUser, "loading the user", _getUserInfo());
  // The message list is reloaded with the user, without waiting for it.
  Q_EMIT userReloading();
}

QCoro::Task<> UserLogic::_getUserInfo()
{
  QPointer<UserLogic> self(this);
  try {
    const UserResp user = co_await _api.get<UserResp>(QStringLiteral("/v1/user"));
    if (!self) co_return;
    _rejectionsInARow = 0; // the session works
    setUserInfo(user);
    Global::data().userInfo = user;
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "loading the user failed:" << e.what();
  }
}

void UserLogic::loginSuccess()
{
  getUserInfo();
  runDetached(lcUser, "loading the sessions", getUserSession());
  Global::saveProfile();
}

void UserLogic::_onServiceFailure(const std::exception &error)
{
  qCInfo(lcUser) << "account request failed:" << error.what();
  UiHost *host = NavKey::ui();
  if (!host) return;
  host->dismissLoading();
  if (const auto *refusal = dynamic_cast<const BaseRespError *>(&error); refusal && refusal->code != -1) {
    host->toast(refusal->msg.value_or(QString()));
  }
}

QCoro::Task<> UserLogic::_login(QString loginType, QString account, std::optional<QString> password, QString referrer,
                                std::optional<QString> storePassword)
{
  QPointer<UserLogic> self(this);
  if (UiHost *host = NavKey::ui()) host->showLoading();
  std::optional<std::string> failure;
  try {
    Json body = Json::object();
    body["loginType"] = loginType.toStdString();
    body["account"] = account.toStdString();
    if (password) body["password"] = password->toStdString();
    body["device"] = Global::data().userDevice.toJson();
    body["referrer"] = referrer.toStdString();
    const LoginResp reply = co_await _api.post<LoginResp>(QStringLiteral("/v1/user/login"), body);
    if (storePassword) Global::data().password = *storePassword;
    Global::data().token = reply.token;
    if (self) loginSuccess();
    if (UiHost *host = NavKey::ui()) {
      host->resetToRoute(RouteName::home);
      host->dismissLoading();
    }
  } catch (const std::exception &e) {
    _onServiceFailure(e);
  }
}

void UserLogic::regUsername(const QString &username, const QString &password, bool signIn)
{
  const S &s = S::current();
  if (username.isEmpty()) {
    if (UiHost *host = NavKey::ui()) host->toast(s.usernameRequired());
    return;
  }
  if (password.isEmpty()) {
    if (UiHost *host = NavKey::ui()) host->toast(s.passwordRequired());
    return;
  }
  const QString loginType = signIn ? QStringLiteral("username") : QStringLiteral("reg");
  const qint64 now = _environment.nowMs ? _environment.nowMs() : steadyMs();
  if (const auto last = _lastSubmitMs.constFind(loginType); last != _lastSubmitMs.cend() && now - *last < 500) return;
  _lastSubmitMs.insert(loginType, now);
  runDetached(lcUser, signIn ? "signing in" : "signing up",
              _login(loginType, username, password,
                     Global::data().userDevice.flavor.value_or(QString()), password));
}

void UserLogic::logout()
{
  runDetached(lcUser, "signing out",
              _login(QStringLiteral("logout"), Global::data().userDevice.uuid.value_or(QString()), std::nullopt, QStringLiteral("online"),
                     std::nullopt));
}

QCoro::Task<> UserLogic::deleteAccount()
{
  UiHost *host = NavKey::ui();
  if (!host) co_return;
  const S &s = S::current();
  UiHost::Alert dialog{s.tips(), s.deleteAccountTIps(), s.confirm(), s.cancel(), true};
  const bool ok = co_await host->alert(std::move(dialog));
  if (!ok) co_return;
  QString account = Global::data().userDevice.uuid.value_or(QString());
  QString referrer = Global::data().userDevice.flavor.value_or(QString());
  co_await _login(QStringLiteral("delete"), std::move(account), std::nullopt, std::move(referrer), std::nullopt);
}

QCoro::Task<> UserLogic::getUserSession()
{
  QPointer<UserLogic> self(this);
  try {
    const UserSessionResp session = co_await _api.get<UserSessionResp>(QStringLiteral("/v1/user/user_session"));
    // Reached only with a complete reply; after a failure the previous list stays on screen.
    if (self) setUserSession(session);
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "loading the sessions failed:" << e.what();
  }
}

void UserLogic::kickDevice(const UserSessionData &session)
{
  runDetached(lcUser, "removing a device", _kickDevice(session));
}

QCoro::Task<> UserLogic::_kickDevice(UserSessionData session)
{
  QPointer<UserLogic> self(this);
  UiHost *host = NavKey::ui();
  if (!host) co_return;
  const S &s = S::current();
  const DeviceResp device = session.device.value_or(DeviceResp());
  const QString eid = device.eid ? QString::number(*device.eid) : QString();
  // The label "系统型号" (system model) reads the same in every language.
  const QString message = QStringLiteral("ID\n") + eid + QStringLiteral("\n\n系统型号\n") + device.osName.value_or(QString()) + QLatin1Char(' ')
                          + device.osVersion.value_or(QString());

  if (isThisDevice(session)) {
    UiHost::Alert dialog{s.logoutAccount(), message, s.confirm(), s.cancel(), true};
    const bool ok = co_await host->alert(std::move(dialog));
    if (!ok || !self) co_return;
    const auto &list = _userSession.list;
    if (!list) co_return;
    if (list->isEmpty()) {
      logout();
      co_return;
    }
    const auto mine = std::count_if(list->begin(), list->end(), [&](const UserSessionData &other) {
      return other.device.value_or(DeviceResp()).eid == device.eid;
    });
    if (mine == list->size()) {
      logout();
    } else if (UiHost *h = NavKey::ui()) {
      UiHost::Alert dialog{s.otherDeviceTitle(), s.otherDeviceMsg(), s.confirm(), QString(), true};
      co_await h->alert(std::move(dialog));
    }
    co_return;
  }

  UiHost::Alert dialog{s.kickOut(), message, s.confirm(), s.cancel(), true};
  const bool ok = co_await host->alert(std::move(dialog));
  if (!ok) co_return;
  try {
    Json body = Json::object();
    body["eid"] = device.eid ? Json(*device.eid) : Json();
    co_await _api.post<QString>(QStringLiteral("/v1/user/kick_device"), body);
    if (!self) co_return;
    getUserInfo();
    runDetached(lcUser, "loading the sessions", getUserSession());
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "removing the device failed:" << e.what();
  }
}

void UserLogic::modifyPassword(const QString &newPassword)
{
  runDetached(lcUser, "changing the password", _modifyPassword(newPassword));
}

QCoro::Task<> UserLogic::_modifyPassword(QString newPassword)
{
  QPointer<UserLogic> self(this);
  if (newPassword.isEmpty()) {
    if (UiHost *host = NavKey::ui()) host->toast(S::current().passwordRequired());
    co_return;
  }
  if (UiHost *host = NavKey::ui()) host->showLoading();
  try {
    Json body = Json::object();
    body["oldPassword"] = Global::data().password.toStdString();
    body["password"] = newPassword.toStdString();
    co_await _api.post<std::optional<QString>>(QStringLiteral("/v1/user/set_password"), body);
    // Saved at once: the next change sends it as the old password, and a quit right after must
    // not lose it. The account page reveals the service's copy first: it is stale now.
    GlobalData &data = Global::data();
    data.password = newPassword;
    if (data.userInfo.realPassword) data.userInfo.realPassword = newPassword;
    Global::saveProfile();
    if (self && _userInfo.realPassword) {
      _userInfo.realPassword = newPassword;
      Q_EMIT changed();
    }
    if (UiHost *host = NavKey::ui()) {
      host->dismissLoading();
      host->toast(S::current().setSuccess());
    }
  } catch (const std::exception &e) {
    _onServiceFailure(e);
  }
}

void UserLogic::getUpdate(bool showTips)
{
  runDetached(lcUser, "the update check", _getUpdate(showTips));
}

QCoro::Task<> UserLogic::_getUpdate(bool showTips)
{
  if (showTips) {
    if (UiHost *host = NavKey::ui()) host->showLoading();
  }
  try {
    const DeviceResp &device = Global::data().userDevice;
    Json body = Json::object();
    body["appVersion"] = text(device.appVersionName);
    body["appBuild"] = device.appVersionCode ? Json(*device.appVersionCode) : Json();
    body["flavor"] = text(device.flavor);
    body["osType"] = text(device.osType);
    const UpdateResp update = co_await _api.post<UpdateResp>(QStringLiteral("/v1/android/version"), body);
    UiHost *host = NavKey::ui();
    if (!host) co_return;
    // The silent check showed no indicator: it must not close one that another request shows.
    if (showTips) host->dismissLoading();
    const S &s = S::current();
    if (update.hasNewVersion.value_or(false)) {
      const bool force = update.isForce.value_or(false);
      UiHost::Alert dialog{s.newVersionTips(), update.updateContent.value_or(QString()), s.updateNow(),
                                            force ? QString() : s.cancel(), !force};
      const bool ok = co_await host->alert(std::move(dialog));
      if (!ok) co_return;
      const QUrl feed(Global::data().baseApiUrl + QStringLiteral("/appcast?osType=") + Global::data().userDevice.osType.value_or(QString()));
      Updater::setFeed(feed);
      co_await preciseSleep(std::chrono::milliseconds(100));
      Updater::checkForUpdates();
    } else if (showTips) {
      host->toast(s.latest());
    }
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "update check failed:" << e.what();
    if (UiHost *host = NavKey::ui(); host && showTips) host->dismissLoading();
  }
}

void UserLogic::checkVip()
{
  runDetached(lcUser, "the expiry dialog", _checkVip());
}

QCoro::Task<> UserLogic::_checkVip()
{
  UiHost *host = NavKey::ui();
  if (!host) co_return;
  const S &s = S::current();
  UiHost::Alert dialog{s.expireTitle(), s.expireMessage(), s.renew(), s.cancel(), true};
  const bool ok = co_await host->alert(std::move(dialog));
  if (!ok) co_return;
  if (UiHost *h = NavKey::ui()) h->pushRoute(RouteName::vip);
}

const DeviceResp &UserLogic::device() const
{
  return Global::data().userDevice;
}

void UserLogic::clearShowCheckNotify()
{
  if (!Global::data().isShowCheckNotify) return;
  Global::data().isShowCheckNotify = false;
  Global::saveProfile();
}
