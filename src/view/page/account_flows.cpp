/*
 * Runs the account requests as coroutines that ask first where needed, then await the controller's
 * request. Sign-in, password change, sign-out and deletion pass their request to underLoading(),
 * which owns the loading indicator, the refusal message and the move to the next page. The
 * controller may be deleted during any wait, so flows that use it hold a QPointer and test it
 * before touching the controller again. Texts and sessions are taken by value because the caller's
 * copies may be gone by the time a flow resumes.
 */
#include "page/account_flows.h"

#include <QPointer>

#include "control/user_logic.h"
#include "l10n/texts.h"
#include "model/device_resp.h"
#include "ui/kit/route_names.h"
#include "ui/kit/ui_host.h"

namespace {

// The loading indicator covers the window while the request runs; the service's refusal is
// told once it is gone. False when the request failed or the controller went. (GCC 12 destroys a
// braced temporary inside a co_await expression twice: every value handed to a co_await is a
// named local here.)
QCoro::Task<bool> underLoading(UiHost &ui, QPointer<UserLogic> user, QCoro::Task<RequestOutcome> request, const QString &successRoute)
{
  // successRoute is a reference held across the wait, so callers await this task in the same
  // expression that creates the argument.
  ui.showLoading();
  const RequestOutcome outcome = co_await std::move(request);
  // A deleted controller makes the QPointer null, and the flow ends here before any further use of
  // ui.
  if (!user) co_return false;
  if (outcome.ok) {
    // The new page is put in place while the indicator still covers the window, so the old one
    // does not show in between. An empty route keeps the current page.
    if (!successRoute.isEmpty()) ui.resetToRoute(successRoute);
    ui.dismissLoading();
    co_return true;
  }
  ui.dismissLoading();
  // A failure that carries no refusal ends without a message.
  if (outcome.refusal) ui.toast(*outcome.refusal);
  co_return false;
}

} // namespace

namespace AccountFlows {

QCoro::Task<> submitCredentials(UiHost &ui, UserLogic &user, QString username, QString password, bool signIn)
{
  // The fields are checked before acceptSubmission(), so a form with a problem never gets as far
  // as the repeat guard.
  if (const std::optional<QString> problem = UserLogic::credentialsProblem(username, password)) {
    ui.toast(*problem);
    co_return;
  }
  if (!user.acceptSubmission(signIn)) co_return;
  QPointer<UserLogic> alive(&user);
  QCoro::Task<RequestOutcome> request = user.signInWith(username, password, signIn);
  co_await underLoading(ui, alive, std::move(request), RouteName::home);
}

QCoro::Task<> changePassword(UiHost &ui, UserLogic &user, QString newPassword)
{
  if (newPassword.isEmpty()) {
    ui.toast(Texts::current().passwordRequired());
    co_return;
  }
  QPointer<UserLogic> alive(&user);
  QCoro::Task<RequestOutcome> request = user.changePassword(newPassword);
  // The empty route keeps the page open, and the confirmation comes after underLoading() has
  // removed the indicator.
  if (co_await underLoading(ui, alive, std::move(request), QString())) ui.toast(Texts::current().setSuccess());
}

QCoro::Task<> signOut(UiHost &ui, UserLogic &user)
{
  QPointer<UserLogic> alive(&user);
  QCoro::Task<RequestOutcome> request = user.logout();
  co_await underLoading(ui, alive, std::move(request), RouteName::home);
}

QCoro::Task<> deleteAccount(UiHost &ui, UserLogic &user)
{
  QPointer<UserLogic> alive(&user);
  const Texts &s = Texts::current();
  UiHost::Alert question{s.tips(), s.deleteAccountTIps(), s.confirm(), s.cancel(), true, true};
  const bool ok = co_await ui.alert(std::move(question));
  // The question can stay open for any length of time; user is a plain reference and may only be
  // used again once alive is known to be set.
  if (!ok || !alive) co_return;
  QCoro::Task<RequestOutcome> request = user.deleteAccount();
  co_await underLoading(ui, alive, std::move(request), RouteName::home);
}

QCoro::Task<> endSession(UiHost &ui, UserLogic &user, UserSessionData session)
{
  QPointer<UserLogic> alive(&user);
  const Texts &s = Texts::current();
  const DeviceResp device = session.device.value_or(DeviceResp());
  // A missing id leaves its line empty. With id 42, "Windows" and "11" the message shows ID, 42, a
  // blank line, the model label and "Windows 11".
  const QString eid = device.eid ? QString::number(*device.eid) : QString();
  // The label "系统型号" (system model) reads the same in every language.
  const QString message = QStringLiteral("ID\n") + eid + QStringLiteral("\n\n系统型号\n") + device.osName.value_or(QString()) +
                          QLatin1Char(' ') + device.osVersion.value_or(QString());

  if (user.isThisDevice(session)) {
    UiHost::Alert question{s.logoutAccount(), message, s.confirm(), s.cancel(), true};
    const bool ok = co_await ui.alert(std::move(question));
    if (!ok || !alive) co_return;
    // Whether the session may be signed out is asked after the confirmation, so the answer
    // reflects the state at that moment. Nothing suspends between the alive test and signOut(),
    // which takes its own QPointer.
    switch (user.signOutOf(session)) {
    case UserLogic::SignOut::unknown:
      co_return;
    case UserLogic::SignOut::allowed:
      co_await signOut(ui, user);
      co_return;
    case UserLogic::SignOut::sharedSession: {
      UiHost::Alert notice{s.otherDeviceTitle(), s.otherDeviceMsg(), s.confirm(), QString(), true};
      co_await ui.alert(std::move(notice));
    }
      co_return;
    }
    co_return;
  }

  UiHost::Alert question{s.kickOut(), message, s.confirm(), s.cancel(), true};
  const bool ok = co_await ui.alert(std::move(question));
  if (!ok || !alive) co_return;
  // Removing another device shows no loading indicator and leaves the page where it is. session is
  // moved because this is its last use.
  co_await user.removeDevice(std::move(session));
}

QCoro::Task<> offerRenewal(UiHost &ui)
{
  const Texts &s = Texts::current();
  UiHost::Alert question{s.expireTitle(), s.expireMessage(), s.renew(), s.cancel(), true};
  const bool ok = co_await ui.alert(std::move(question));
  // The plans page is pushed, not reset to as after a sign-in.
  if (ok) ui.pushRoute(RouteName::vip);
}

} // namespace AccountFlows
