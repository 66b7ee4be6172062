#pragma once

#include "common/app_context.h"

class HttpApi;
class LocaleLogic;
class OverlayHost;

// What a page reaches: the screen (UiHost), the controllers, the window's overlay and the
// service client. The application root implements it; pages never include the root itself.
class PageContext : public AppContext
{
public:
  virtual LocaleLogic *localeLogic() = 0;
  virtual OverlayHost &overlay() = 0;
  // The one service client (the log report talks to it directly).
  virtual HttpApi &api() = 0;
};
