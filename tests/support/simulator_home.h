#pragma once

#include <QFile>
#include <QSslCertificate>

#include <chrono>
#include <memory>

#include "data/http_api.h"
#include "data/http_transport.h"
#include "service_simulator.h"
#include "state/profile.h"
#include "test_support.h"

// One test's fresh client state pointed at a running simulator: its own configuration, cache
// and data folders, the persisted state loaded, the simulator as the only base URL, and the
// test's own HTTP client with the given timing. For tests that link velka_service_sim.
class SimulatorHome
{
public:
  SimulatorHome(const ServiceSimulator &sim, const HttpApi::Timing &timing) : _home(std::make_unique<TempConfigHome>())
  {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/data")));
    await(Profile::init());
    Profile::data().service.baseApiUrl = sim.baseUrl();
    Profile::data().service.baseApiUrlList = {sim.baseUrl()};
    _api = std::make_unique<HttpApi>(Profile::holder(), timing);
  }

  // A simulator on loopback whose CA the client's transport trusts; null (with a warning) when
  // it cannot listen.
  static ServiceSimulator *startTrusted(QObject *parent, const QString &tlsDir)
  {
    auto *sim = new ServiceSimulator(parent);
    if (!sim->start(0, tlsDir)) {
      delete sim;
      return nullptr;
    }
    HttpTransport::setExtraCaCertificates(QSslCertificate::fromPath(sim->caPath()));
    return sim;
  }

  const TempConfigHome &home() const { return *_home; }
  HttpApi &api() { return *_api; }

  // The client's rules on a short clock: phase limits of 400 ms (the log upload's too), 1.5 s
  // for a whole attempt, repeats after 20 and 40 ms. For tests that wait for limits to pass.
  static HttpApi::Timing fastTiming()
  {
    using namespace std::chrono_literals;
    HttpApi::Timing t;
    t.timeouts = {400ms, 400ms, 400ms, 1500ms};
    t.firstRepeat = 20ms;
    t.secondRepeat = 40ms;
    t.reportSend = 400ms;
    t.reportReceive = 400ms;
    t.reportTotal = 1500ms;
    return t;
  }

  // HttpApi's timing with 1-second phase limits, the tests' usual.
  static HttpApi::Timing quickTiming()
  {
    using namespace std::chrono_literals;
    HttpApi::Timing timing;
    timing.timeouts = {1000ms, 1000ms, 1000ms};
    return timing;
  }

private:
  std::unique_ptr<TempConfigHome> _home;
  std::unique_ptr<HttpApi> _api;
};
