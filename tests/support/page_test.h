#pragma once

#include <QObject>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/core_log_buffer.h"
#include "fake_ui_host.h"
#include "test_support.h"
#include "ui/kit/page_context.h"

class BaseUrlCheck;
class HttpApi;
class LaunchLogic;
class LocaleLogic;
class MessageCenter;
class NodeLogic;
class OverlayHost;
class UserLogic;

// What a page reaches when it is built by itself: the recording screen (FakeUiHost: routes and
// toasts recorded, dialogs answered as scripted), a window's overlay over a plain top-level widget
// of the window's size, a service client that reaches no service (a loopback port where nothing
// listens), a core's log of its own, and the controllers a test hands in; null otherwise.
//
// A controller is handed in through its make function, which builds it as the root does, on this
// context's service client and screen, without starting its loading: the test sets what the page
// is to show (setUserInfo, setGroupList, setMsgList...). The page goes before the controllers.
class FakePageContext : public PageContext
{
public:
  // The client's window, whose size the design units are measured against.
  static constexpr QSize kWindowSize{600, 500};

  explicit FakePageContext(double timeScale = 0.02);
  ~FakePageContext() override;

  FakeUiHost host;
  CoreLogBuffer log;

  UserLogic &makeUser();
  // With the account controller it asks about the membership (made when not yet there).
  NodeLogic &makeNode();
  BaseUrlCheck &makeBaseUrl();
  MessageCenter &makeMessages(std::function<qint64()> nowMs = {});
  // The interface language, read from the preferences (open by then) as at a start.
  LocaleLogic &makeLocale();

  // The top-level widget the page is shown in and the overlay covers.
  QWidget &window() const { return *_window; }

  UiHost &ui() override { return host; }
  UserLogic *userLogic() override { return _user.get(); }
  NodeLogic *nodeLogic() override { return _node.get(); }
  BaseUrlCheck *baseUrlCheck() override { return _baseUrl.get(); }
  MessageCenter *messageCenter() override { return _messages.get(); }
  LaunchLogic *launchLogic() override { return nullptr; }
  LocaleLogic *localeLogic() override { return _locale.get(); }
  OverlayHost &overlay() override { return *_overlay; }
  HttpApi &api() override { return *_api; }
  CoreLogBuffer *coreLog() override { return &log; }

private:
  std::unique_ptr<HttpApi> _api;
  std::unique_ptr<UserLogic> _user;
  std::unique_ptr<NodeLogic> _node;
  std::unique_ptr<BaseUrlCheck> _baseUrl;
  std::unique_ptr<MessageCenter> _messages;
  std::unique_ptr<LocaleLogic> _locale;
  std::unique_ptr<QWidget> _window;
  OverlayHost *_overlay = nullptr; // the window's
};

// The base of a suite that builds one page by itself on a FakePageContext: no simulator, no
// window, no service. Each test has a fresh client state (folders of its own, the preferences
// open, the English texts) and a fresh context; the page it shows goes with the context after
// the test, once no request is under way. The application is set up as the window sets it up:
// the style sheet at the window's size, the accessibility of the custom controls, Return presses.
// A suite that does more before or after a test declares the slot itself and calls the base's.
class PageTest : public QObject
{
  Q_OBJECT

protected:
  FakePageContext &context() { return *_context; }
  const TempConfigHome &home() const { return *_home; }

  // Puts page into the context's window, filling it, then shows and activates the window.
  template<class T> T *show(T *page)
  {
    _place(page);
    return page;
  }

protected Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

private:
  void _place(QWidget *page);

  std::unique_ptr<TempConfigHome> _home;
  std::unique_ptr<FakePageContext> _context;
};
