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

UserLogic::UserLogic(HttpApi &api, ProfileSection<AccountState> account, QObject *parent) : UserLogic(api, account, Environment{}, parent)
{}

UserLogic::UserLogic(HttpApi &api, ProfileSection<AccountState> account, Environment environment, QObject *parent)
    : QObject(parent), _api(api), _account(account), _environment(std::move(environment)), _userInfo(_account->userInfo),
      _userSession(_account->userSession), _renewal(new QTimer(this)), _updater(std::make_unique<Updater>(api, _account.profile()))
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
  Q_EMIT userInfoChanged();
}

std::optional<qint64> UserLogic::thisDeviceEid() const
{
  return _account->userInfo.eid;
}

bool UserLogic::isThisDevice(const UserSessionData &session) const
{
  const std::optional<qint64> eid = session.device ? session.device->eid : std::nullopt;
  return eid && eid == thisDeviceEid();
}

QString UserLogic::knownPassword() const
{
  return _userInfo.realPassword.value_or(_account->password);
}

void UserLogic::setUserSession(const UserSessionResp &session)
{
  _account.edit().userSession = session;
  _userSession = session;
  _account.save();
  Q_EMIT sessionsChanged();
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
  describeDevice(_account.edit().userDevice, _environment.device(), locale);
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
    AccountState &data = _account.edit();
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
      _account.edit().password = reply.realPassword.value_or(QString());
      _account.edit().token = reply.token;
      _account.save();
    }
    if (self) getUserInfo();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "device login failed:" << e.what();
  }
}

void UserLogic::sessionRejected()
{
  _account.edit().token.reset();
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
    _account.edit().userInfo = user;
    Q_EMIT userLoaded();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "loading the user failed:" << e.what();
  }
}

void UserLogic::loginSuccess()
{
  getUserInfo();
  runDetached(lcUser, "loading the sessions", getUserSession());
  _account.save();
}

RequestOutcome UserLogic::_failed(const std::exception &error)
{
  qCInfo(lcUser) << "account request failed:" << error.what();
  if (const auto *refusal = dynamic_cast<const BaseRespError *>(&error); refusal && refusal->code != -1) {
    return RequestOutcome{false, refusal->msg.value_or(QString())};
  }
  return RequestOutcome{};
}

QCoro::Task<RequestOutcome> UserLogic::_login(QString loginType, QString account, std::optional<QString> password, QString referrer,
                                              std::optional<QString> storePassword)
{
  QPointer<UserLogic> self(this);
  try {
    ServiceApi::Login request{std::move(loginType), std::move(account), std::move(password), _account->userDevice, std::move(referrer)};
    const LoginResp reply = co_await ServiceApi::login(_api, std::move(request));
    if (!self) co_return RequestOutcome{};
    if (storePassword) _account.edit().password = *storePassword;
    _account.edit().token = reply.token;
    loginSuccess();
    co_return RequestOutcome{true, std::nullopt};
  } catch (const std::exception &e) {
    if (!self) co_return RequestOutcome{};
    co_return _failed(e);
  }
}

std::optional<QString> UserLogic::credentialsProblem(const QString &username, const QString &password)
{
  const Texts &s = Texts::current();
  if (username.isEmpty()) return s.usernameRequired();
  if (password.isEmpty()) return s.passwordRequired();
  return std::nullopt;
}

bool UserLogic::acceptSubmission(bool signIn)
{
  const QString form = signIn ? QStringLiteral("username") : QStringLiteral("reg");
  const qint64 now = _environment.nowMs ? _environment.nowMs() : steadyMs();
  if (const auto last = _lastSubmitMs.constFind(form); last != _lastSubmitMs.cend() && now - *last < 500) return false;
  _lastSubmitMs.insert(form, now);
  return true;
}

QCoro::Task<RequestOutcome> UserLogic::signInWith(QString username, QString password, bool signIn)
{
  const QString loginType = signIn ? QStringLiteral("username") : QStringLiteral("reg");
  const QString referrer = _account->userDevice.flavor.value_or(QString());
  co_return co_await _login(loginType, username, password, referrer, password);
}

QCoro::Task<RequestOutcome> UserLogic::logout()
{
  co_return co_await _login(QStringLiteral("logout"), _account->userDevice.uuid.value_or(QString()), std::nullopt, QStringLiteral("online"),
                            std::nullopt);
}

QCoro::Task<RequestOutcome> UserLogic::deleteAccount()
{
  QString account = _account->userDevice.uuid.value_or(QString());
  QString referrer = _account->userDevice.flavor.value_or(QString());
  co_return co_await _login(QStringLiteral("delete"), std::move(account), std::nullopt, std::move(referrer), std::nullopt);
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

UserLogic::SignOut UserLogic::signOutOf(const UserSessionData &session) const
{
  const auto &list = _userSession.list;
  if (!list) return SignOut::unknown;
  const std::optional<qint64> eid = session.device ? session.device->eid : std::nullopt;
  const auto mine = std::count_if(list->begin(), list->end(),
                                  [&](const UserSessionData &other) { return (other.device ? other.device->eid : std::nullopt) == eid; });
  // An empty list is this device's alone as well.
  return mine == list->size() ? SignOut::allowed : SignOut::sharedSession;
}

QCoro::Task<bool> UserLogic::removeDevice(UserSessionData session)
{
  QPointer<UserLogic> self(this);
  const std::optional<qint64> eid = session.device ? session.device->eid : std::nullopt;
  try {
    co_await ServiceApi::kickDevice(_api, eid);
    if (!self) co_return false;
    getUserInfo();
    runDetached(lcUser, "loading the sessions", getUserSession());
    co_return true;
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "removing the device failed:" << e.what();
    co_return false;
  }
}

QCoro::Task<RequestOutcome> UserLogic::changePassword(QString newPassword)
{
  QPointer<UserLogic> self(this);
  try {
    ProfileSection<AccountState> account = _account; // the holder outlives the controller: the change is saved even at a quit
    co_await ServiceApi::setPassword(_api, _account->password, newPassword);
    // Saved at once: the next change sends it as the old password, and a quit right after must
    // not lose it. The account page reveals the service's copy first: it is stale now.
    AccountState &data = account.edit();
    data.password = newPassword;
    if (data.userInfo.realPassword) data.userInfo.realPassword = newPassword;
    account.save();
    if (!self) co_return RequestOutcome{true, std::nullopt};
    if (_userInfo.realPassword) {
      _userInfo.realPassword = newPassword;
      Q_EMIT userInfoChanged();
    }
    co_return RequestOutcome{true, std::nullopt};
  } catch (const std::exception &e) {
    if (!self) co_return RequestOutcome{};
    co_return _failed(e);
  }
}

const DeviceResp &UserLogic::device() const
{
  return _account->userDevice;
}

void UserLogic::clearShowCheckNotify()
{
  if (!_account->isShowCheckNotify) return;
  _account.edit().isShowCheckNotify = false;
  _account.save();
}
