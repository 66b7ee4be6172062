#pragma once

// What code without a page of its own reaches through NavKey once the application root
// exists: the current screen and the controllers. The root implements it; tests use fakes.
class AppContext
{
public:
  virtual ~AppContext() = default;
};
