#pragma once

class CommonLogic;
class NodeLogic;
class UiHost;
class UserLogic;
class VipLogic;

// What code without a page of its own reaches through NavKey once the application root
// exists: the current screen (through UiHost) and the controllers. The root implements it;
// tests use fakes. A controller that does not exist in a given context is null.
class AppContext
{
public:
  virtual ~AppContext() = default;

  virtual UiHost &ui() = 0;
  virtual UserLogic *userLogic() { return nullptr; }
  virtual NodeLogic *nodeLogic() { return nullptr; }
  virtual VipLogic *vipLogic() { return nullptr; }
  virtual CommonLogic *commonLogic() { return nullptr; }
};
