#pragma once

class AppContext;
class UiHost;

// The one process-wide way for code without a page (controllers, the HTTP client, the
// quit sequence) to reach the current screen and the controllers. Empty until the
// application root exists, and several rules depend on that.
class NavKey
{
public:
  static AppContext *context();
  static void setContext(AppContext *context);
  // The screen of the current context; null before the application root exists.
  static UiHost *ui();
};
