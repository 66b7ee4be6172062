/*
 * Runs a suite of tests on the whole main window against a local simulator. The simulator starts
 * once per suite, while the client's folders and state are opened and closed either once or around
 * each test, as the scope says. Tests start a window with startWindow and usually go on once
 * waitForHome returns.
 */
#include "window_test.h"

#include <QtTest>

#include <chrono>

#include "control/base_url_check.h"
#include "control/user_logic.h"
#include "data/http_api.h"
#include "state/prefs_store.h"
#include "ui/frame/navigator.h"

WindowTest::WindowTest(Scope scope, int settleMs) : _scope(scope), _settleMs(settleMs) {}

// The window is handed to the caller and not kept here; _close waits for and destroys only the one
// held in _app.
std::unique_ptr<MainWindow> WindowTest::startWindow(const QString &machine, const QString &language, Tray::Mode tray,
                                                    std::shared_ptr<CoreLogBuffer> coreLog, bool hidden)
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
    // A hidden start returns at once, since waiting for the window to be exposed would only run
    // into the time limit.
    app->startInTray();
    return app;
  }
  app->showAndFocus();
  if (!QTest::qWaitForWindowExposed(app.get())) qWarning("window not exposed");
  return app;
}

MainWindow &WindowTest::waitForHome(MainWindow &app)
{
  if (!QTest::qWaitFor([&app] { return app.navigator().currentRoute() == QLatin1String("/home"); }, 5000)) qWarning("never reached /home");
  // The route can change before the user's data has arrived, so this is a second wait of up to 5
  // seconds; a timeout only warns, and app is returned either way.
  if (!QTest::qWaitFor([&app] { return app.appState().userLogic()->userInfo().id.has_value(); }, 5000)) qWarning("no user loaded");
  return app;
}

void WindowTest::initTestCase()
{
  _sim = SimulatorHome::startTrusted(this, _tls.path());
  // startTrusted gives null when the simulator cannot listen, and _open dereferences _sim, so the
  // suite stops here in that case.
  QVERIFY(_sim);
  if (_scope == Scope::suite) _open();
}

void WindowTest::init()
{
  if (_scope == Scope::test) _open();
}

void WindowTest::cleanup()
{
  if (_scope == Scope::test) _close();
}

void WindowTest::cleanupTestCase()
{
  if (_scope == Scope::suite) _close();
}

void WindowTest::_open()
{
  _home = std::make_unique<SimulatorHome>(*_sim, SimulatorHome::quickTiming());
  // With Scope::suite this runs once, so a fault that one test sets is not cleared here before the
  // next.
  _sim->clearFaults();
}

void WindowTest::_close()
{
  if (_app) QTRY_COMPARE_WITH_TIMEOUT(_app->appState().api().pendingRequests(), 0, _settleMs);
  // The window goes before the flush, so that anything it stores while closing is still written,
  // and the folders go last.
  _app.reset();
  PrefsStore::flush().waitForFinished();
  _home.reset();
}
