#pragma once

class UiHost;

// What code without a page of its own reaches through NavKey once the application root
// exists: the current screen (through UiHost) and, as they arrive, the controllers. The
// root implements it; tests use fakes.
class AppContext
{
public:
  virtual ~AppContext() = default;

  virtual UiHost &ui() = 0;
};
