#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "json/json_fwd.h"

// Prepares a line's configuration (already decrypted) for the shipped core: migrates its
// legacy outbounds, turns the cache file on, puts the control interface on a free local
// port behind a secret, and in smart mode routes the three local rule sets direct. A pure
// function of its inputs: the connection controller calls it, and so do its test and
// benchmark, without a controller.
class CoreConfig
{
public:
  CoreConfig() = delete;

  struct Options
  {
    bool isGlobal = false;  // global mode: everything through the tunnel, no local rule sets
    QString ruleSetFolder;  // where the local rule sets were copied
    // Yields a free port for the control interface; throws when there is none.
    std::function<int()> portProbe = &CoreConfig::getAvailablePortInRange;
  };

  // The local rule sets: "geoip-private", "geoip-cn", "geosite-cn", each with a path
  // relative to the rule-set folder.
  static Json localRuleSets();

  // Copies the local rule sets from the assets folder into folder (created if missing), on
  // a worker thread, each replaced whole. Throws std::runtime_error naming the file that failed.
  static QCoro::Task<> copyRuleSets(QString assetsFolder, QString folder);

  // The prepared configuration, two-space indented. Throws TypeError (or the parser's error)
  // for a configuration it cannot prepare; the failure is logged without the text, which
  // holds the line's credentials.
  static QByteArray handleConfig(const QByteArray &text, const Options &options);

  // The control interface a prepared configuration turns on (experimental.clash_api): its
  // address and the secret that opens it. None without one, or with one off this computer.
  struct Controller
  {
    QString address; // "127.0.0.1:9090"
    QString secret;
  };
  static std::optional<Controller> controller(const QByteArray &configuration);

  // The loopback port of the first inbound that points the system proxy at the core
  // ("set_system_proxy": true); 0 when none does or the text is not a configuration.
  static int systemProxyPort(const QByteArray &configuration);

  // The first port from 9090 to 9190 that can be bound on every IPv4 address; throws
  // std::runtime_error when none can.
  static int getAvailablePortInRange();
};
