#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "json/json_fwd.h"

// Prepares a line's configuration (already decrypted) for the shipped core: migrates its
// legacy outbounds, turns the cache file on, puts the control interface on a free local
// port behind a secret, fetches remote rule sets through the line's own proxy, keeps the
// core's started line on its standard error, and in smart mode routes the three local rule
// sets direct. A pure
// function of its inputs: the connection controller calls it, and so do its test and
// benchmark, without a controller.
class CoreConfig
{
public:
  CoreConfig() = delete;

  struct Options
  {
    bool isGlobal = false; // global mode: everything through the tunnel, no local rule sets
    QString ruleSetFolder; // where the local rule sets were copied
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

  // The tags of the remote rule sets a prepared configuration names (the core downloads them as
  // it starts, unless its cache file holds them).
  static QStringList remoteRuleSets(const QByteArray &configuration);
  // The prepared configuration without the rule sets tagged tags, and without them in the rules
  // that named them: a rule that named nothing else goes (a logical rule with no sub-rule left
  // goes too). The text is returned as it was when it is not a configuration.
  static QByteArray withoutRuleSets(const QByteArray &configuration, const QStringList &tags);
  // The tag of the remote rule set that a fatal line of the core's start names
  // ("start service: initialize rule-set[3]: initial rule-set: ads: Get ..."); empty otherwise.
  static QString failedRemoteRuleSet(const QString &fatalMessage);

  // The loopback port of the first inbound that points the system proxy at the core
  // ("set_system_proxy": true); 0 when none does or the text is not a configuration.
  static int systemProxyPort(const QByteArray &configuration);

  // The prepared configuration with no inbound that sets the system proxy (for a core that runs
  // as another user: the client sets the user's proxy itself). The text is returned as it was when
  // it is not a configuration or has none.
  static QByteArray withoutSystemProxy(const QByteArray &configuration);

  // The first port from 9090 to 9190 that can be bound on every IPv4 address; throws
  // std::runtime_error when none can.
  static int getAvailablePortInRange();
};
