#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"

// The base of a suite that opens the client's whole window against the simulator: one simulator
// on loopback for the suite (its CA trusted), a fresh client state pointed at it (SimulatorHome,
// with the tests' usual timing; faults cleared), and the window a test opens (_app, made with
// startWindow). Closing: once no request is under way, the window goes, and the preferences are
// on disk before the state goes.
//
// Scope::test gives each test its own state and closes after each test; Scope::suite keeps one
// state through the suite (a story whose steps follow one another) and closes at its end. A
// suite that does more before or after a test declares the slot itself and calls the base's.
class WindowTest : public QObject
{
  Q_OBJECT
public:
  enum class Scope { test, suite };

protected:
  // settleMs: how long closing waits for the requests under way (a request held by a hang fault
  // ends only at its time limit).
  explicit WindowTest(Scope scope = Scope::test, int settleMs = 5000);

  // The client's whole window against the simulator: a described machine, quick timing, no tray
  // unless asked, and the interface language stored before the window starts. Shown and
  // exposed; the launch page still shows. hidden: started as the login entry starts it
  // (--hidden), into the tray, or minimised without one. coreLog: the core's log the window's
  // core control writes to, when the test fills one first.
  static std::unique_ptr<MainWindow> startWindow(const QString &machine, const QString &language = QStringLiteral("en"),
                                                 Tray::Mode tray = Tray::Mode::never, std::shared_ptr<CoreLogBuffer> coreLog = {},
                                                 bool hidden = false);
  // Waits until the launch page has made way for "/home" and the user is loaded; later checks
  // fail with a clear message when these never come.
  static MainWindow &waitForHome(MainWindow &app);

  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  std::unique_ptr<SimulatorHome> _home;
  std::unique_ptr<MainWindow> _app;

protected Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

private:
  void _open();
  void _close();

  Scope _scope;
  int _settleMs;
};
