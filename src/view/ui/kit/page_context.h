#pragma once

class BaseUrlCheck;
class CoreLogBuffer;
class HttpApi;
class LaunchLogic;
class LocaleLogic;
class MessageCenter;
class NodeLogic;
class OverlayHost;
class UiHost;
class UserLogic;
class VipLogic;

// What a page reaches: the screen (UiHost), the controllers, the window's overlay and the
// service client. The application root implements it; pages never include the root itself.
// A controller that does not exist in a given context (a test's) is null.
class PageContext
{
public:
  virtual ~PageContext() = default;

  virtual UiHost &ui() = 0;
  virtual UserLogic *userLogic() { return nullptr; }
  virtual NodeLogic *nodeLogic() { return nullptr; }
  virtual VipLogic *vipLogic() { return nullptr; }
  // Which service address answers, the backup address and the service's configuration.
  virtual BaseUrlCheck *baseUrlCheck() { return nullptr; }
  // The service's messages and the unread mark.
  virtual MessageCenter *messageCenter() { return nullptr; }
  // The start-up choices of the settings page (start at login, connect at start).
  virtual LaunchLogic *launchLogic() { return nullptr; }
  virtual LocaleLogic *localeLogic() = 0;
  virtual OverlayHost &overlay() = 0;
  // The one service client (the log report talks to it directly).
  virtual HttpApi &api() = 0;
  // The core's log that the core control keeps (the log pages show and send it); none in a
  // context without a core control.
  virtual CoreLogBuffer *coreLog() { return nullptr; }
};
