#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "model/user_session_data.h"

class UiHost;
class UserLogic;

// What the account pages do with a person's request: the questions before it, the loading
// indicator while the service answers, the service's refusal, and the page that follows. The
// controller makes the requests; these show them. Each is started from a page and may outlive
// it (a sign-in replaces the page it came from); each stops when the controller is gone.
namespace AccountFlows {

// Sign-in (signIn) or sign-up from its form: an empty field is told and nothing sent, a second
// submission within 500 ms does nothing; a success shows the home page.
QCoro::Task<> submitCredentials(UiHost &ui, UserLogic &user, QString username, QString password, bool signIn);
// The new password from the change-password page; "Set successfully" after it.
QCoro::Task<> changePassword(UiHost &ui, UserLogic &user, QString newPassword);
// A new device session in place of the account's, then the home page.
QCoro::Task<> signOut(UiHost &ui, UserLogic &user);
// "Delete this account?" (opening on Cancel), then the deletion and the home page.
QCoro::Task<> deleteAccount(UiHost &ui, UserLogic &user);
// A device's button on the account page: this computer's signs out (when no other device
// shares the session), another's is removed; each after its question.
QCoro::Task<> endSession(UiHost &ui, UserLogic &user, UserSessionData session);
// The membership has run out: renewing opens the plans.
QCoro::Task<> offerRenewal(UiHost &ui);

} // namespace AccountFlows
