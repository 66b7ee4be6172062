#include "window_test.h"

#include <QtTest>

#include "data/http_api.h"
#include "state/prefs_store.h"

WindowTest::WindowTest(Scope scope, int settleMs) : _scope(scope), _settleMs(settleMs) {}

void WindowTest::initTestCase()
{
  _sim = SimulatorHome::startTrusted(this, _tls.path());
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
  _sim->clearFaults();
}

void WindowTest::_close()
{
  if (_app) QTRY_COMPARE_WITH_TIMEOUT(_app->appState().api().pendingRequests(), 0, _settleMs);
  _app.reset();
  PrefsStore::flush().waitForFinished();
  _home.reset();
}
