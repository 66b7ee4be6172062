#pragma once

#include "common/app_context.h"

class LocaleLogic;
class OverlayHost;

// What a page reaches: the screen (UiHost), the controllers and the window's overlay. The
// application root implements it; pages never include the root itself.
class PageContext : public AppContext
{
public:
  virtual LocaleLogic *localeLogic() = 0;
  virtual OverlayHost &overlay() = 0;
};
