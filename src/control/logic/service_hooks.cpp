#include "logic/service_hooks.h"

#include "logic/base_url_check.h"
#include "logic/user_logic.h"

HttpApi::Hooks serviceHooks(UserLogic *user, BaseUrlCheck *baseUrl)
{
  HttpApi::Hooks hooks;
  if (user) hooks.sessionRejected = [user] { user->sessionRejected(); };
  if (baseUrl) hooks.checkBaseUrl = [baseUrl] { return baseUrl->checkDomainAnswered(); };
  return hooks;
}
