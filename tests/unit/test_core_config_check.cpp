#include <QtTest>

#include <nlohmann/json.hpp>

#include "core/core_config.h"
#include "core/core_config_check.h"
#include "sim_catalog.h"
#include "test_support.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const QByteArray &text)
{
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

const QString kOwnRuleSets = QStringLiteral("/usr/share/velka/rule-sets");

// A line of the simulator's as the client prepares it for the core, smart or global.
Json preparedLine(bool global)
{
  const SimNode node = SimCatalog::groups().front().nodes->front();
  const QByteArray line = QByteArray::fromStdString(SimCatalog::lineConfig(node, 1).dump());
  CoreConfig::Options options{.isGlobal = global, .ruleSetFolder = QStringLiteral("/home/someone/.cache/velka/rules")};
  options.portProbe = [] { return 9090; };
  return Json::parse(CoreConfig::handleConfig(line, options).toStdString());
}

// The refusal's text, or an empty one when the configuration passed.
QString refusal(const Json &configuration, const CoreConfigCheck::Policy &policy = {kOwnRuleSets, false})
{
  try {
    CoreConfigCheck::checked(configuration, policy);
  } catch (const CoreConfigRefused &e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

// Sets value at a JSON pointer ("/inbounds/1/listen"), or removes what is there for null.
Json changed(Json configuration, const std::string &pointer, const Json &value)
{
  const Json::json_pointer where(pointer);
  if (value.is_null())
    configuration[where.parent_pointer()].erase(where.back());
  else
    configuration[where] = value;
  return configuration;
}

} // namespace

// The privileged side runs only what a line may hold: what the service's lines and the client's
// own additions use. Each refusal names its item.
class TestCoreConfigCheck : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void theServicesLinesPass_data()
  {
    QTest::addColumn<bool>("global");
    QTest::newRow("smart") << false;
    QTest::newRow("global") << true;
  }

  void theServicesLinesPass()
  {
    QFETCH(bool, global);
    const Json line = preparedLine(global);
    Json checked;
    try {
      checked = CoreConfigCheck::checked(line, {kOwnRuleSets, false});
    } catch (const std::exception &e) {
      QFAIL(e.what());
    }
    // The local rule sets are read from the privileged side's own copies, not the user's.
    for (const Json &set : checked["route"]["rule_set"]) {
      if (set["type"] != "local") continue;
      QCOMPARE(QString::fromStdString(set["path"].get<std::string>()),
               QDir::toNativeSeparators(kOwnRuleSets + QLatin1Char('/') + QString::fromStdString(set["tag"].get<std::string>()) +
                                        QStringLiteral(".srs")));
    }
    // Nothing else moves.
    Json paths = checked;
    paths["route"]["rule_set"] = line["route"]["rule_set"];
    QCOMPARE(QString::fromStdString(paths.dump()), QString::fromStdString(line.dump()));
  }

  // Lines of the shapes the service has handed out, as the client prepares them.
  void legacyLinesPass()
  {
    QFile file(fixturePath(QStringLiteral("lines/legacy_lines.json")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    for (const Json &line : Json::parse(file.readAll().toStdString())) {
      for (const bool global : {false, true}) {
        CoreConfig::Options options{.isGlobal = global, .ruleSetFolder = QStringLiteral("/tmp/rules")};
        options.portProbe = [] { return 9091; };
        const Json prepared =
            Json::parse(CoreConfig::handleConfig(QByteArray::fromStdString(line["config"].dump()), options).toStdString());
        const QString why = refusal(prepared, {kOwnRuleSets, true});
        QVERIFY2(why.isEmpty(), qPrintable(QString::fromStdString(line["name"].get<std::string>()) + QStringLiteral(": ") + why));
      }
    }
  }

  void refusesWhatALineMayNotHold_data()
  {
    QTest::addColumn<QByteArray>("pointer"); // where the smart line is changed
    QTest::addColumn<QByteArray>("value");   // to what (JSON, single quotes); null removes it
    QTest::addColumn<QString>("where");      // the item the refusal names
    // Files of the privileged side's, written or read.
    QTest::newRow("a log file") << QByteArray("/log/output") << QByteArray("'/etc/cron.d/job'") << "log.output";
    QTest::newRow("a cache file elsewhere") << QByteArray("/experimental/cache_file/path") << QByteArray("'/etc/passwd'")
                                            << "experimental.cache_file.path";
    QTest::newRow("a cache file up a folder") << QByteArray("/experimental/cache_file/path") << QByteArray("'../cache.db'")
                                              << "experimental.cache_file.path";
    QTest::newRow("a local rule set of its own")
        << QByteArray("/route/rule_set/0/tag") << QByteArray("'shadow'") << "route.rule_set[0].tag";
    QTest::newRow("a TLS key from a file") << QByteArray("/outbounds/2/tls/key_path") << QByteArray("'/root/.ssh/id_rsa'")
                                           << "outbounds[2].tls.key_path";
    QTest::newRow("a certificate from a file") << QByteArray("/outbounds/2/tls/certificate_path") << QByteArray("'/etc/shadow'")
                                               << "outbounds[2].tls.certificate_path";
    QTest::newRow("the control interface's pages")
        << QByteArray("/experimental/clash_api/external_ui") << QByteArray("'/'") << "experimental.clash_api.external_ui";
    QTest::newRow("a hosts file") << QByteArray("/dns/servers/1") << QByteArray("{'type': 'hosts', 'tag': 'h', 'path': '/etc/shadow'}")
                                  << "dns.servers[1].path";
    QTest::newRow("a program to run") << QByteArray("/outbounds/3") << QByteArray("{'type': 'tor', 'tag': 'tor'}") << "outbounds[3].type";
    // Listeners beyond this computer.
    QTest::newRow("a local inbound on every address")
        << QByteArray("/inbounds/1/listen") << QByteArray("'0.0.0.0'") << "inbounds[1].listen";
    QTest::newRow("a local inbound on the LAN") << QByteArray("/inbounds/1/listen") << QByteArray("'192.168.1.5'") << "inbounds[1].listen";
    QTest::newRow("a local inbound without an address") << QByteArray("/inbounds/1/listen") << QByteArray("null") << "inbounds[1].listen";
    QTest::newRow("a server inbound") << QByteArray("/inbounds/1/type") << QByteArray("'shadowsocks'") << "inbounds[1].type";
    QTest::newRow("the control interface on every address") << QByteArray("/experimental/clash_api/external_controller")
                                                            << QByteArray("'0.0.0.0:9090'") << "experimental.clash_api.external_controller";
    QTest::newRow("the control interface without a secret")
        << QByteArray("/experimental/clash_api/secret") << QByteArray("''") << "experimental.clash_api.secret";
    QTest::newRow("a debug listener") << QByteArray("/experimental/debug") << QByteArray("{'listen': '0.0.0.0:6060'}")
                                      << "experimental.debug";
    // What is the user's.
    QTest::newRow("the desktop's proxy") << QByteArray("/inbounds/1/set_system_proxy") << QByteArray("true")
                                         << "inbounds[1].set_system_proxy";
    // Remote rule sets in the clear from anywhere.
    QTest::newRow("a rule set over plain http")
        << QByteArray("/route/rule_set/3/url") << QByteArray("'http://rules.example/ads.srs'") << "route.rule_set[3].url";
    QTest::newRow("a rule set from a file URL")
        << QByteArray("/route/rule_set/3/url") << QByteArray("'file:///etc/shadow'") << "route.rule_set[3].url";
    // Unknown keys where the whole object is known.
    QTest::newRow("an unknown section") << QByteArray("/v2ray_api") << QByteArray("{'listen': '127.0.0.1:8080'}") << "v2ray_api";
    QTest::newRow("an unknown route key") << QByteArray("/route/geoip") << QByteArray("{'path': '/etc/shadow'}") << "route.geoip";
    QTest::newRow("not a list") << QByteArray("/inbounds") << QByteArray("{'type': 'tun'}") << "inbounds";
  }

  void refusesWhatALineMayNotHold()
  {
    QFETCH(QByteArray, pointer);
    QFETCH(QByteArray, value);
    QFETCH(QString, where);
    const Json line = changed(preparedLine(false), pointer.toStdString(), j(value));
    const QString why = refusal(line);
    QVERIFY2(why.startsWith(QStringLiteral("the tunnel's configuration is refused: ") + where + QStringLiteral(": ")), qPrintable(why));
  }

  // A core that runs as the user may set the user's proxy; one that runs as another may not.
  void theDesktopsProxyIsForACoreOfTheUsers()
  {
    const Json line = changed(preparedLine(false), "/inbounds/1/set_system_proxy", true);
    QVERIFY(refusal(line, {kOwnRuleSets, true}).isEmpty());
    QVERIFY(!refusal(line, {kOwnRuleSets, false}).isEmpty());
  }

  void refusesTextThatIsNoConfiguration_data()
  {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("{\"log\": ");
    QTest::newRow("a list") << QByteArray("[]");
    QTest::newRow("nested past the limit") << QByteArray(2000, '[') + QByteArray(2000, ']');
    QTest::newRow("empty") << QByteArray();
  }

  void refusesTextThatIsNoConfiguration()
  {
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(CoreConfigRefused, CoreConfigCheck::checked(text, {kOwnRuleSets, false}));
  }
};

QTEST_GUILESS_MAIN(TestCoreConfigCheck)
#include "test_core_config_check.moc"
