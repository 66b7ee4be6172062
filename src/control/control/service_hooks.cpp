#include "control/service_hooks.h"

#include "control/base_url_check.h"
#include "control/user_logic.h"

HttpApi::Hooks serviceHooks(UserLogic *user, BaseUrlCheck *baseUrl)
{
  HttpApi::Hooks hooks;
  if (user) hooks.sessionRejected = [user] { user->sessionRejected(); };
  if (baseUrl) hooks.checkBaseUrl = [baseUrl] { return baseUrl->checkDomainAnswered(); };
  return hooks;
}
