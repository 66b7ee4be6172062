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
// TestWindow::start). Closing: once no request is under way, the window goes, and the
// preferences are on disk before the state goes.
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
