#include "control/user_logic.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "common/base_resp_error.h"
#include "common/detached_task.h"
#include "common/route_names.h"
#include "common/ui_host.h"
#include "control/updater.h"
#include "data/http_api.h"
#include "data/service_api.h"
#include "l10n/texts.h"
#include "model/login_resp.h"
#include "state/profile.h"
#include "text/locale_codes.h"
#include "velka_build_config.h"
#include "json/record_io.h"

Q_LOGGING_CATEGORY(lcUser, "velka.user", QtInfoMsg)

namespace {

qint64 steadyMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

UserLogic::UserLogic(HttpApi &api, UiHost &ui, Profile &global, QObject *parent) : UserLogic(api, ui, global, Environment{}, parent) {}

UserLogic::UserLogic(HttpApi &api, UiHost &ui, Profile &global, Environment environment, QObject *parent)
    : QObject(parent), _api(api), _ui(ui), _global(global), _environment(std::move(environment)), _userInfo(global.record().userInfo),
      _userSession(global.record().userSession), _renewal(new QTimer(this)), _updater(std::make_unique<Updater>(api, ui, global))
{
  _renewal->setSingleShot(true);
  connect(_renewal, &QTimer::timeout, this, &UserLogic::checkLogin);
}

UserLogic::~UserLogic() = default;

void UserLogic::startLoading()
{
  runDetached(lcUser, "describing this device", initData());
}

void UserLogic::setUserInfo(const UserResp &userInfo)
{
  _userInfo = userInfo;
  Q_EMIT changed();
}

std::optional<qint64> UserLogic::thisDeviceEid() const
{
  return _global.record().userInfo.eid;
}

bool UserLogic::isThisDevice(const UserSessionData &session) const
{
  const std::optional<qint64> eid = session.device ? session.device->eid : std::nullopt;
  return eid && eid == thisDeviceEid();
}

QString UserLogic::knownPassword() const
{
  return _userInfo.realPassword.value_or(_global.record().password);
}

void UserLogic::setUserSession(const UserSessionResp &session)
{
  _global.record().userSession = session;
  _userSession = session;
  _global.save();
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
  device.appVersionCode = ok ? std::optional<qint64>(build) : std::nullopt;
  device.appVersionName = QString::fromLatin1(BuildConfig::version);
  if (!device.uuid) device.uuid = info.machineId; // once stored, never replaced
  device.packageName = QString::fromLatin1(BuildConfig::packageName);
  device.flavor = QStringLiteral("windows");
  device.simCode = QStringLiteral("46001");
  // "he_IL", "zh-Hans-CN": the language first, the region last when it is a region.
  const QStringList parts =
      QString(localeName).replace(QLatin1Char('-'), QLatin1Char('_')).section(QLatin1Char('.'), 0, 0).split(QLatin1Char('_'));
  device.language = LocaleCodes::preferredLanguage(parts.value(0));
  const QString region = parts.size() > 1 ? parts.last() : QString();
  const bool isRegion = (region.size() == 2 && region == region.toUpper()) || (region.size() == 3 && region.at(0).isDigit());
  device.deviceCountry = isRegion ? std::optional<QString>(LocaleCodes::preferredRegion(region)) : std::nullopt;
}

QCoro::Task<> UserLogic::initData()
{
  const QString locale = _environment.localeName ? _environment.localeName() : QLocale::system().name();
  describeDevice(_global.record().userDevice, _environment.device(), locale);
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
    GlobalData &data = _global.record();
    if (!data.token) {
      // A device login already on its way is not sent again: a second one would end the
      // session of the first, and whichever answer came last could leave a dead token.
      if (_deviceLoginInFlight) co_return;
      _deviceLoginInFlight = true;
      auto done = qScopeGuard([&] {
        if (self) _deviceLoginInFlight = false;
      });
      ServiceApi::Login request{QStringLiteral("anonymous"), data.userDevice.uuid, std::nullopt, data.userDevice, data.userDevice.flavor};
      const LoginResp reply = co_await ServiceApi::login(_api, std::move(request));
      if (!self) co_return;
      _global.record().password = reply.realPassword.value_or(QString());
      _global.record().token = reply.token;
      _global.save();
    }
    if (self) getUserInfo();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "device login failed:" << e.what();
  }
}

void UserLogic::sessionRejected()
{
  const int row = _rejectionsInARow++;
  if (row == 0) {
    checkLogin();
    return;
  }
  if (_renewal->isActive()) return; // a new session is already on its way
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
    const UserResp user = co_await ServiceApi::user(_api);
    if (!self) co_return;
    _rejectionsInARow = 0; // the session works
    setUserInfo(user);
    _global.record().userInfo = user;
    Q_EMIT userLoaded();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "loading the user failed:" << e.what();
  }
}

void UserLogic::loginSuccess()
{
  getUserInfo();
  runDetached(lcUser, "loading the sessions", getUserSession());
  _global.save();
}

void UserLogic::_onServiceFailure(const std::exception &error)
{
  qCInfo(lcUser) << "account request failed:" << error.what();
  _ui.dismissLoading();
  if (const auto *refusal = dynamic_cast<const BaseRespError *>(&error); refusal && refusal->code != -1) {
    _ui.toast(refusal->msg.value_or(QString()));
  }
}

QCoro::Task<> UserLogic::_login(QString loginType, QString account, std::optional<QString> password, QString referrer,
                                std::optional<QString> storePassword)
{
  QPointer<UserLogic> self(this);
  _ui.showLoading();
  std::optional<std::string> failure;
  try {
    ServiceApi::Login request{std::move(loginType), std::move(account), std::move(password), _global.record().userDevice,
                              std::move(referrer)};
    const LoginResp reply = co_await ServiceApi::login(_api, std::move(request));
    if (!self) co_return;
    if (storePassword) _global.record().password = *storePassword;
    _global.record().token = reply.token;
    loginSuccess();
    _ui.resetToRoute(RouteName::home);
    _ui.dismissLoading();
  } catch (const std::exception &e) {
    if (self) _onServiceFailure(e);
  }
}

void UserLogic::regUsername(const QString &username, const QString &password, bool signIn)
{
  const Texts &s = Texts::current();
  if (username.isEmpty()) {
    _ui.toast(s.usernameRequired());
    return;
  }
  if (password.isEmpty()) {
    _ui.toast(s.passwordRequired());
    return;
  }
  const QString loginType = signIn ? QStringLiteral("username") : QStringLiteral("reg");
  const qint64 now = _environment.nowMs ? _environment.nowMs() : steadyMs();
  if (const auto last = _lastSubmitMs.constFind(loginType); last != _lastSubmitMs.cend() && now - *last < 500) return;
  _lastSubmitMs.insert(loginType, now);
  runDetached(lcUser, signIn ? "signing in" : "signing up",
              _login(loginType, username, password, _global.record().userDevice.flavor.value_or(QString()), password));
}

void UserLogic::logout()
{
  runDetached(lcUser, "signing out",
              _login(QStringLiteral("logout"), _global.record().userDevice.uuid.value_or(QString()), std::nullopt, QStringLiteral("online"),
                     std::nullopt));
}

QCoro::Task<> UserLogic::deleteAccount()
{
  QPointer<UserLogic> self(this);
  const Texts &s = Texts::current();
  UiHost::Alert dialog{s.tips(), s.deleteAccountTIps(), s.confirm(), s.cancel(), true, true};
  const bool ok = co_await _ui.alert(std::move(dialog));
  if (!ok || !self) co_return;
  QString account = _global.record().userDevice.uuid.value_or(QString());
  QString referrer = _global.record().userDevice.flavor.value_or(QString());
  co_await _login(QStringLiteral("delete"), std::move(account), std::nullopt, std::move(referrer), std::nullopt);
}

QCoro::Task<> UserLogic::getUserSession()
{
  QPointer<UserLogic> self(this);
  try {
    const UserSessionResp session = co_await ServiceApi::sessions(_api);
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
  const Texts &s = Texts::current();
  const DeviceResp device = session.device.value_or(DeviceResp());
  const QString eid = device.eid ? QString::number(*device.eid) : QString();
  // The label "系统型号" (system model) reads the same in every language.
  const QString message = QStringLiteral("ID\n") + eid + QStringLiteral("\n\n系统型号\n") + device.osName.value_or(QString()) +
                          QLatin1Char(' ') + device.osVersion.value_or(QString());

  if (isThisDevice(session)) {
    UiHost::Alert dialog{s.logoutAccount(), message, s.confirm(), s.cancel(), true};
    const bool ok = co_await _ui.alert(std::move(dialog));
    if (!ok || !self) co_return;
    const auto &list = _userSession.list;
    if (!list) co_return;
    if (list->isEmpty()) {
      logout();
      co_return;
    }
    const auto mine = std::count_if(list->begin(), list->end(),
                                    [&](const UserSessionData &other) { return other.device.value_or(DeviceResp()).eid == device.eid; });
    if (mine == list->size()) {
      logout();
    } else {
      UiHost::Alert dialog{s.otherDeviceTitle(), s.otherDeviceMsg(), s.confirm(), QString(), true};
      co_await _ui.alert(std::move(dialog));
    }
    co_return;
  }

  UiHost::Alert dialog{s.kickOut(), message, s.confirm(), s.cancel(), true};
  const bool ok = co_await _ui.alert(std::move(dialog));
  if (!ok || !self) co_return;
  try {
    co_await ServiceApi::kickDevice(_api, device.eid);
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
    _ui.toast(Texts::current().passwordRequired());
    co_return;
  }
  _ui.showLoading();
  try {
    Profile &global = _global; // the holder outlives the controller: the change is saved even at a quit
    co_await ServiceApi::setPassword(_api, _global.record().password, newPassword);
    // Saved at once: the next change sends it as the old password, and a quit right after must
    // not lose it. The account page reveals the service's copy first: it is stale now.
    GlobalData &data = global.record();
    data.password = newPassword;
    if (data.userInfo.realPassword) data.userInfo.realPassword = newPassword;
    global.save();
    if (!self) co_return;
    if (_userInfo.realPassword) {
      _userInfo.realPassword = newPassword;
      Q_EMIT changed();
    }
    _ui.dismissLoading();
    _ui.toast(Texts::current().setSuccess());
  } catch (const std::exception &e) {
    if (self) _onServiceFailure(e);
  }
}

void UserLogic::getUpdate(bool showTips)
{
  _updater->getUpdate(showTips);
}

void UserLogic::checkVip()
{
  runDetached(lcUser, "the expiry dialog", _checkVip());
}

QCoro::Task<> UserLogic::_checkVip()
{
  QPointer<UserLogic> self(this);
  const Texts &s = Texts::current();
  UiHost::Alert dialog{s.expireTitle(), s.expireMessage(), s.renew(), s.cancel(), true};
  const bool ok = co_await _ui.alert(std::move(dialog));
  if (!ok || !self) co_return;
  _ui.pushRoute(RouteName::vip);
}

const DeviceResp &UserLogic::device() const
{
  return _global.record().userDevice;
}

void UserLogic::clearShowCheckNotify()
{
  if (!_global.record().isShowCheckNotify) return;
  _global.record().isShowCheckNotify = false;
  _global.save();
}
