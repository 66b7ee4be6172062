#pragma once

#include <QtTest>

#include <chrono>
#include <memory>

#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/user_logic.h"
#include "root/main_window.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "ui/frame/navigator.h"

// The client's whole window in a test against the simulator (for tests that link velka_root):
// a described machine, quick timing, no tray unless asked, and the interface language stored
// before the window starts.
namespace TestWindow {

// Shown and exposed; the launch page still shows. hidden: started as the login entry starts it
// (--hidden), into the tray, or minimised without one.
// coreLog: the core's log the window's core control writes to, when the test fills one first.
inline std::unique_ptr<MainWindow> start(const QString &machine, const QString &language = QStringLiteral("en"),
                                         Tray::Mode tray = Tray::Mode::never, std::shared_ptr<CoreLogBuffer> coreLog = {},
                                         bool hidden = false)
{
  using namespace std::chrono_literals;
  PrefsStore::putString(QStringLiteral("app_locale"), language);
  AppContext::Options options;
  options.user.device = [machine] {
    return DeviceInfo::Description{QStringLiteral("DESK-1"), QStringLiteral("Windows 11 Pro"), QStringLiteral("23H2"), machine};
  };
  options.user.localeName = [] { return QStringLiteral("en_US"); };
  options.service = BaseUrlCheck::Timing{0.001, {1000ms, 1000ms, 1000ms}, {}, {}};
  // 3-second phase limits: a whole window under test, with other suites beside it, must not lose
  // a reply to the limit (the client drops some failures silently, as it should).
  options.http = SimulatorHome::quickTiming();
  options.http.timeouts = {3000ms, 3000ms, 3000ms};
  options.uiTimeScale = 0.02;
  options.tray = tray;
  options.coreLog = std::move(coreLog);
  auto app = std::make_unique<MainWindow>(options);
  if (hidden) {
    app->startInTray();
    return app;
  }
  app->showAndFocus();
  if (!QTest::qWaitForWindowExposed(app.get())) qWarning("window not exposed");
  return app;
}

// Waits until the launch page has made way for "/home" and the user is loaded; later checks
// fail with a clear message when these never come.
inline MainWindow &waitForHome(MainWindow &app)
{
  if (!QTest::qWaitFor([&app] { return app.navigator().currentRoute() == QLatin1String("/home"); }, 5000)) qWarning("never reached /home");
  if (!QTest::qWaitFor([&app] { return app.appState().userLogic()->userInfo().id.has_value(); }, 5000)) qWarning("no user loaded");
  return app;
}

} // namespace TestWindow
