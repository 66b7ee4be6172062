#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "control/request_outcome.h"
#include "model/user_resp.h"
#include "model/user_session_data.h"
#include "model/user_session_resp.h"
#include "platform/device_info.h"
#include "state/profile.h"

class HttpApi;
class QTimer;
class Updater;

// The account side of the client: this computer's description, the device session that
// needs no user action, the signed-in user and the account's devices, sign-in, sign-up,
// sign-out, deletion and password change. It shows nothing: what a person asked for comes back
// as a RequestOutcome to the page that asked, and the page shows it. The update check (Updater)
// is its own part behind it.
class UserLogic : public QObject
{
  Q_OBJECT
public:
  // Where the device description comes from; tests give their own.
  struct Environment
  {
    std::function<DeviceInfo::Description()> device = DeviceInfo::read;
    std::function<QString()> localeName; // "he_IL"; the system locale when empty
    // The pause before the second new session in a row after rejections (doubling up to 64
    // times this; see sessionRejected).
    std::chrono::milliseconds renewalPause{1000};
    // A monotonic clock in ms for the double-submit guard; a steady clock when empty.
    std::function<qint64()> nowMs;
  };

  // api sends; account is the profile's section this controller owns. Nothing is asked of the
  // service until startLoading().
  UserLogic(HttpApi &api, ProfileSection<AccountState> account, QObject *parent = nullptr);
  UserLogic(HttpApi &api, ProfileSection<AccountState> account, Environment environment, QObject *parent = nullptr);
  ~UserLogic() override;

  // Describes this computer and starts the device session (initData).
  void startLoading();

  const UserResp &userInfo() const { return _userInfo; }
  void setUserInfo(const UserResp &userInfo);
  const UserSessionResp &userSession() const { return _userSession; }
  void setUserSession(const UserSessionResp &session);
  // Signed in with an account: any status but 0 (the device account), an absent one included.
  bool isSignedIn() const { return _userInfo.status != 0; }
  // This computer's description as the service knows it (the version lines of the about page).
  const DeviceResp &device() const;
  // The device number of this computer's session: a listed session with it is this device.
  std::optional<qint64> thisDeviceEid() const;
  // Whether the session is this computer's: its device number equals this device's. A session
  // without one is never this device (removing it must not sign this one out).
  bool isThisDevice(const UserSessionData &session) const;
  // The password the account page reveals: the service's, else the one stored at sign-in.
  QString knownPassword() const;

  // Describes this computer, then starts the session check. Completes once it has started.
  QCoro::Task<> initData();
  // Without a stored token, logs in as this device and stores the token and password; then
  // loads the user. The operations below return at once; their requests complete later.
  void checkLogin();
  // The service rejected the stored session: it is dropped, and a new one is asked for at once
  // the first time, then, while the new sessions are rejected in turn before a user loads
  // with one, after a pause that doubles each time (renewalPause, 2x ... up to 64x). A service
  // that rejects every session it hands out is so not asked in a loop.
  void sessionRejected();
  void getUserInfo();
  void loginSuccess();
  // What to tell the person when a field of the sign-in or sign-up form is empty; nothing when
  // both are filled.
  static std::optional<QString> credentialsProblem(const QString &username, const QString &password);
  // The double-submit guard: false for a second submission of the same form (sign-in or
  // sign-up) within 500 ms; another form is not held up.
  bool acceptSubmission(bool signIn);
  // signIn: true from the sign-in page ("username"), false from the sign-up page ("reg"). The
  // token and the password are stored, and the user loads again.
  QCoro::Task<RequestOutcome> signInWith(QString username, QString password, bool signIn);
  // A new device session replaces the account's ("logout"), or the account is deleted.
  QCoro::Task<RequestOutcome> logout();
  QCoro::Task<RequestOutcome> deleteAccount();
  QCoro::Task<> getUserSession();
  // Whether this computer's session may be signed out: only while every listed session is this
  // device's (the service would otherwise end them all).
  enum class SignOut { unknown, allowed, sharedSession };
  SignOut signOutOf(const UserSessionData &session) const;
  // Ends another device's session; the user and the sessions load again. False when it failed.
  QCoro::Task<bool> removeDevice(UserSessionData session);
  // Saved at once on success: the next change sends it as the old password.
  QCoro::Task<RequestOutcome> changePassword(QString newPassword);
  // The home page has been seen: the one-time flag "isShowCheckNotify" goes off and is saved.
  void clearShowCheckNotify();

  // The device description as the service expects it, from the platform's answers.
  static void describeDevice(DeviceResp &device, const DeviceInfo::Description &info, const QString &localeName);

  // The application-update check that the version reply leads to.
  Updater &updater() { return *_updater; }

Q_SIGNALS:
  // userInfo() changed (a load, a new password the account page reveals).
  void userInfoChanged();
  // userSession() changed: the account's devices.
  void sessionsChanged();
  // The user is being loaded again (after a login, a device removal): the owner reloads
  // what goes with the user, the message list.
  void userReloading();
  // The service's answer about the user has arrived and is in userInfo().
  void userLoaded();

private:
  QCoro::Task<> _checkLogin();
  QCoro::Task<> _getUserInfo();
  QCoro::Task<RequestOutcome> _login(QString loginType, QString account, std::optional<QString> password, QString referrer,
                                     std::optional<QString> storePassword);
  RequestOutcome _failed(const std::exception &error);

  HttpApi &_api;
  ProfileSection<AccountState> _account;
  Environment _environment;
  UserResp _userInfo;
  UserSessionResp _userSession;
  // The double-submit guard: when each form (sign-in, sign-up) was last submitted. A second
  // submission of the same form within 500 ms is ignored; another form is not held up.
  QHash<QString, qint64> _lastSubmitMs;
  bool _deviceLoginInFlight = false;
  int _rejectionsInARow = 0;
  QTimer *_renewal; // the paced new session after repeated rejections
  std::unique_ptr<Updater> _updater;
};
