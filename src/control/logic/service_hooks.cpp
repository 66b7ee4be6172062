/*
 * Builds the client's hooks as lambdas over raw pointers, so a controller passed in must outlive
 * their last call.
 */
#include "logic/service_hooks.h"

#include "logic/common_logic.h"
#include "logic/user_logic.h"

HttpApi::Hooks serviceHooks(UserLogic *user, CommonLogic *common)
{
  HttpApi::Hooks hooks;
  if (user) hooks.sessionRejected = [user] { user->sessionRejected(); };
  if (common) hooks.checkBaseUrl = [common] { return common->checkDomainAnswered(); };
  return hooks;
}
