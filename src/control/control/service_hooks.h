#pragma once

#include "data/http_api.h"

class BaseUrlCheck;
class UserLogic;

// What the service client reports, and to whom, as the application root wires it: a rejected
// session starts the account controller's device login; repeated network failures have the
// base URL checked. Either controller may be missing (tests make only some): its hook stays empty.
HttpApi::Hooks serviceHooks(UserLogic *user, BaseUrlCheck *baseUrl);
