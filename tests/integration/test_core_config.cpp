/*
 * Drives CoreConfig::handleConfig and CoreConfig::copyRuleSets, which turn a configuration text
 * into the one handed to the core and put the rule set files in place. Fixtures are written in
 * single-quoted JSON, passed through handle() or prepare(), and compared as text with an expected
 * document or checked for an error. The rule set folder under one temporary directory is shared by
 * the tests, so init() deletes it before each of them. The tests of the experimental section use
 * real sockets on ports 9090 to 9190, so what they see depends on which of those ports are free on
 * the machine.
 */
#include <QtTest>

#include <QTcpServer>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "common/type_error.h"
#include "core/core_config.h"
#include "test_support.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const QByteArray &text)
{
  // Works on a copy, because replace() changes the array in place. Every single quote is turned,
  // so a fixture cannot hold an apostrophe inside a value. Malformed text throws from here.
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Result of one handleConfig call. When the call throws, the assignment to text never happens, so
// text stays empty and error holds the message.
struct Outcome
{
  QByteArray text;
  QString error;
};

Outcome prepare(const QByteArray &input, const CoreConfig::Options &options)
{
  Outcome outcome;
  try {
    outcome.text = CoreConfig::handleConfig(input, options);
  } catch (const std::exception &e) {
    outcome.error = QString::fromUtf8(e.what());
  }
  return outcome;
}

// Holds every port of first..last that is free now; the ones it cannot take are taken already.
class PortBlocker
{
public:
  // Both ends are included. A server that fails to listen is dropped at the end of its turn, and
  // the others keep their ports until the blocker is destroyed.
  PortBlocker(int first, int last)
  {
    for (int port = first; port <= last; ++port) {
      auto server = std::make_unique<QTcpServer>();
      if (server->listen(QHostAddress::AnyIPv4, quint16(port))) _servers.push_back(std::move(server));
    }
  }

private:
  std::vector<std::unique_ptr<QTcpServer>> _servers;
};

// Answers with the first port from the given one up to 9190 that can be bound, or -1 when there is
// none. The probe closes on return, which leaves the port free again for the code under test.
int firstFreePort(int from)
{
  for (int port = from; port <= 9190; ++port) {
    QTcpServer probe;
    if (probe.listen(QHostAddress::AnyIPv4, quint16(port))) return port;
  }
  return -1;
}

} // namespace

class TestCoreConfig : public QObject
{
  Q_OBJECT

  QTemporaryDir _dataHome;

  // The space in the folder's name puts a path with a space through every test that uses it.
  // Nothing is created here: a test that needs the folder makes it itself.
  QString srsDirectory() const { return _dataHome.filePath(QStringLiteral("rule sets")); }

  // Parses and dumps the input first, so malformed input throws here, outside the try block in
  // prepare(). The options leave portProbe at its default, which is why the port tests have to
  // occupy real ports.
  Outcome handle(const QByteArray &input, bool global = false)
  {
    return prepare(j(input).dump().c_str(), {.isGlobal = global, .ruleSetFolder = srsDirectory()});
  }

  // The three local definitions as the smart mode writes them.
  static QByteArray localRuleSets()
  {
    QByteArray sets;
    for (const char *name : {"geoip-private", "geoip-cn", "geosite-cn"}) {
      if (!sets.isEmpty()) sets += ", ";
      // Starting from a QByteArray makes each + a concatenation; two bare literals could not be
      // added. @SRS@ stays in the text until prepares() puts in the real folder.
      sets += QByteArray("{'tag': '") + name + "', 'type': 'local', 'format': 'binary', 'path': '@SRS@/" + name + ".srs'}";
    }
    return sets;
  }

private Q_SLOTS:
  // A configuration nested far deeper than any real one is refused before it is read (reading
  // it would recurse once per level).
  void deepNestingIsRefused()
  {
    // The brackets are balanced, so the text is valid JSON and its depth is the only reason to
    // refuse it: 300000 lists inside one object.
    const QByteArray config = "{\"outbounds\":" + QByteArray(300000, '[') + QByteArray(300000, ']') + "}";
    CoreConfig::Options options;
    options.ruleSetFolder = QStringLiteral("/nonexistent");
    // A fixed answer keeps this test independent of the ports in use on the machine.
    options.portProbe = [] { return 9090; };
    QVERIFY_THROWS_EXCEPTION(TypeError, CoreConfig::handleConfig(config, options));
  }

  // Qt Test calls this before each test function and again before each data row, so no row finds
  // files left by an earlier one.
  void init() { QDir(srsDirectory()).removeRecursively(); }

  void copiesTheRuleSetsFromTheAssets()
  {
    const QStringList names{QStringLiteral("geoip-private.srs"), QStringLiteral("geoip-cn.srs"), QStringLiteral("geosite-cn.srs")};
    QDir().mkpath(srsDirectory());
    // One target exists beforehand and is longer than its replacement: a copy that wrote over it
    // without truncating would leave a tail and fail the comparison below.
    QFile stale(QDir(srsDirectory()).filePath(names[1]));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale copy of an older rule set, longer than the fixture that replaces it ........................");
    stale.close();

    await(CoreConfig::copyRuleSets(Paths::assets() + QStringLiteral("/core/srs"), srsDirectory()));
    for (const QString &name : names) {
      QFile asset(Paths::assets() + QStringLiteral("/core/srs/") + name);
      QVERIFY2(asset.open(QIODevice::ReadOnly), qPrintable(asset.fileName()));
      const QByteArray expected = asset.readAll();
      // Without this check, an empty asset and an empty copy would compare as equal.
      QVERIFY(expected.startsWith("SRS"));
      QFile copy(QDir(srsDirectory()).filePath(name));
      QVERIFY(copy.open(QIODevice::ReadOnly));
      QCOMPARE(copy.readAll(), expected);
    }
    // An asset that is missing is named in the failure.
    QTemporaryDir empty;
    // The target folder still holds the three good copies from above, so the failure has to come
    // from the missing source. The first name in the list is the one expected in the message.
    try {
      await(CoreConfig::copyRuleSets(empty.path(), srsDirectory()));
      QFAIL("copying from an empty folder succeeded");
    } catch (const std::runtime_error &e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("geoip-private.srs")), e.what());
    }
  }

  void prepares_data()
  {
    QTest::addColumn<bool>("global");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Three kinds of entry in one list: a tag that collides with a local set, a tag of its own,
    // and an element that is not an object.
    const QByteArray serviceRoute =
        "'route': {'rule_set': [{'tag': 'geoip-cn', 'type': 'remote', 'format': 'binary', 'url': 'https://rules.example/geoip-cn.srs'},"
        " {'tag': 'ads', 'type': 'remote', 'format': 'binary', 'url': 'https://rules.example/ads.srs'}, 'stray text'],"
        " 'rules': [{'rule_set': ['ads'], 'action': 'reject'}], 'final': 'proxy'}";
    const QByteArray head =
        "'log': {'level': 'warn'}, 'outbounds': [{'type': 'direct', 'tag': 'direct'}, {'type': 'vless', 'tag': 'proxy'}], ";
    // The started line must reach standard error: a level above info becomes info. Remote rule
    // sets download through the route's final outbound, kept by the cache file.
    const QByteArray outHead =
        "'log': {'level': 'info'}, 'outbounds': [{'type': 'direct', 'tag': 'direct'}, {'type': 'vless', 'tag': 'proxy'}], ";
    const QByteArray cacheFile = ", 'experimental': {'cache_file': {'enabled': true}}";
    const QByteArray migratedRules =
        "{'action': 'sniff'}, {'protocol': 'dns', 'action': 'hijack-dns'}, {'rule_set': ['ads'], 'action': 'reject'}";
    const QByteArray directRule = "{'rule_set': ['geoip-private', 'geoip-cn', 'geosite-cn'], 'outbound': 'direct'}";

    // Traced: of the three entries only 'ads' survives, placed after the three local sets and
    // given the detour 'proxy' from 'final'. The rules become sniff, hijack-dns, the service's
    // reject, then the direct rule.
    QTest::newRow("smart: local sets first, the service's geoip-cn and non-maps gone, direct rule last")
        << false << "{" + head + serviceRoute + "}"
        << "{" + outHead + "'route': {'rule_set': [" + localRuleSets() +
               ", {'tag': 'ads', 'type': 'remote', 'format': 'binary', 'url': 'https://rules.example/ads.srs', 'download_detour': "
               "'proxy'}],"
               " 'rules': [" +
               migratedRules + ", " + directRule + "], 'final': 'proxy'}" + cacheFile + "}";
    // With no remote set in the input, neither a download detour nor a cache file is expected, and
    // no log section is added.
    QTest::newRow("smart without rule sets: exactly the local ones")
        << false << QByteArray("{'route': {'rules': []}}")
        << "{'route': {'rules': [{'action': 'sniff'}, {'protocol': 'dns', 'action': 'hijack-dns'}, " + directRule + "], 'rule_set': [" +
               localRuleSets() + "]}}";
    // Here the service's geoip-cn stays, since no local set takes its tag, and the stray text
    // passes through untouched. Both remote sets get the detour.
    QTest::newRow("global: the route as migrated, no local sets")
        << true << "{" + head + serviceRoute + "}"
        << "{" + outHead +
               "'route': {'rule_set': [{'tag': 'geoip-cn', 'type': 'remote', 'format': 'binary', 'url': "
               "'https://rules.example/geoip-cn.srs', 'download_detour': 'proxy'},"
               " {'tag': 'ads', 'type': 'remote', 'format': 'binary', 'url': 'https://rules.example/ads.srs', 'download_detour': 'proxy'},"
               " 'stray text'], 'rules': [" +
               migratedRules + "], 'final': 'proxy'}" + cacheFile + "}";
    QTest::newRow("global without route: the migration's route")
        << true << QByteArray("{'inbounds': []}")
        << QByteArray("{'inbounds': [], 'route': {'rules': [{'action': 'sniff'}, {'protocol': 'dns', 'action': 'hijack-dns'}]}}");
  }

  void prepares()
  {
    QFETCH(bool, global);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const Outcome outcome = handle(input, global);
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    // The core is handed paths in the system's own form (backslashes on Windows, escaped in JSON).
    expected.replace("@SRS@/", QDir::toNativeSeparators(srsDirectory() + QLatin1Char('/')).toUtf8().replace("\\", "\\\\"));
    // Both sides are serialised with an indent of two, so the comparison covers the layout as well
    // as the values. The folder had to be put in before parsing, which is why its backslashes were
    // doubled above.
    QCOMPARE(outcome.text, QByteArray::fromStdString(j(expected).dump(2)));
    // Checks the indentation against a literal, independently of dump().
    QVERIFY(outcome.text.startsWith("{\n  \""));
  }

  void twoConnectsInARowGiveTheSamePaths()
  {
    // Both calls get this same input, not the first call's output, so equal texts show that no
    // path varies from one call to the next.
    const QByteArray input = "{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote'}], 'rules': []}}";
    const Outcome first = handle(input);
    const Outcome second = handle(input);
    QVERIFY2(first.error.isEmpty() && second.error.isEmpty(), qPrintable(first.error + second.error));
    QCOMPARE(second.text, first.text);
    const Json sets = Json::parse(second.text.toStdString())["route"]["rule_set"];
    QCOMPARE(QString::fromStdString(sets[0]["path"].get<std::string>()),
             QDir::toNativeSeparators(QDir(srsDirectory()).filePath(QStringLiteral("geoip-private.srs"))));
  }

  void setsTheCacheFileAndAGuardedController_data()
  {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected"); // experimental; @PORT@ and @SECRET@ stand for the probed port and a fresh secret

    // The former cache_file is replaced as a whole: its 'path' is gone, not merged with the new
    // 'enabled'.
    QTest::newRow("no clash_api: only the cache file, replacing the former one")
        << QByteArray("{'experimental': {'cache_file': {'enabled': false, 'path': 'x.db'}}, 'route': {'rules': []}}")
        << QByteArray("{'cache_file': {'enabled': true}}");
    QTest::newRow("clash_api without a controller: no controller, no secret")
        << QByteArray("{'experimental': {'clash_api': {'default_mode': 'rule'}}}")
        << QByteArray("{'clash_api': {'default_mode': 'rule'}, 'cache_file': {'enabled': true}}");
    // Port 9090 is held during the test, so the expected port is 9091, or the next one up that is
    // free.
    QTest::newRow("controller on a taken port: loopback, the next free port, a secret")
        << QByteArray("{'experimental': {'clash_api': {'external_controller': '127.0.0.1:9090', 'default_mode': 'rule'}}}")
        << QByteArray("{'clash_api': {'external_controller': '127.0.0.1:@PORT@', 'default_mode': 'rule', 'secret': '@SECRET@'}, "
                      "'cache_file': {'enabled': true}}");
    QTest::newRow("controller with the line's own secret: a fresh one replaces it")
        << QByteArray("{'experimental': {'clash_api': {'external_controller': '0.0.0.0:9090', 'secret': 'own'}}}")
        << QByteArray("{'clash_api': {'external_controller': '127.0.0.1:@PORT@', 'secret': '@SECRET@'}, 'cache_file': {'enabled': true}}");
    QTest::newRow("controller with an empty secret gets one")
        << QByteArray("{'experimental': {'clash_api': {'external_controller': '0.0.0.0:9090', 'secret': ''}}}")
        << QByteArray("{'clash_api': {'external_controller': '127.0.0.1:@PORT@', 'secret': '@SECRET@'}, 'cache_file': {'enabled': true}}");
  }

  void setsTheCacheFileAndAGuardedController()
  {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // Has to exist before handle() runs and outlive it, or 9090 could be chosen. If another
    // process already holds 9090, the effect is the same.
    PortBlocker blocker(9090, 9090);
    const int port = firstFreePort(9091);
    QVERIFY(port > 0);

    const Outcome outcome = handle(input);
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    Json experimental = Json::parse(outcome.text.toStdString())["experimental"];
    // The secret differs on each call, so its form is checked first (32 lowercase hex digits) and
    // the value found is then copied into the expected text.
    if (expected.contains("@SECRET@")) {
      const QString secret = QString::fromStdString(experimental["clash_api"]["secret"].get<std::string>());
      QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(secret).hasMatch(), qPrintable(secret));
      expected.replace("@SECRET@", secret.toUtf8());
    }
    expected.replace("@PORT@", QByteArray::number(port));
    QCOMPARE(QByteArray::fromStdString(experimental.dump()), QByteArray::fromStdString(j(expected).dump()));
  }

  void portsAreProbedOnlyForTheExperimentalSection()
  {
    // Takes all 101 ports of the range, so any attempt to find a free one must fail.
    PortBlocker blocker(9090, 9190);
    const Outcome without = handle("{'route': {'rules': []}}");
    QVERIFY2(without.error.isEmpty(), qPrintable(without.error));
    // An empty experimental object is enough to need a port: the same route without it succeeded
    // just above.
    const Outcome with = handle("{'experimental': {}, 'route': {'rules': []}}");
    QCOMPARE(with.error, QStringLiteral("No available port found in the range 9090-9190"));
  }

  void rejects_data()
  {
    // Each row is broken in one place only: the syntax, the top-level type, or the type of a
    // single section.
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("not JSON") << QByteArray("{'route': ");
    QTest::newRow("a list") << QByteArray("[{'route': {}}]");
    QTest::newRow("a route of another kind") << QByteArray("{'route': 'direct'}");
    QTest::newRow("rules of another kind") << QByteArray("{'route': {'rules': {'a': 1}}}");
    QTest::newRow("experimental of another kind") << QByteArray("{'experimental': 'on', 'route': {'rules': []}}");
    QTest::newRow("clash_api of another kind") << QByteArray("{'experimental': {'clash_api': 'on'}, 'route': {'rules': []}}");
  }

  void rejects()
  {
    QFETCH(QByteArray, input);
    // Calls prepare() directly, because handle() would parse the "not JSON" row itself and throw
    // out of the test.
    const Outcome outcome = prepare(input.replace('\'', '"'), {.ruleSetFolder = srsDirectory()});
    QVERIFY(!outcome.error.isEmpty());
    QVERIFY(outcome.text.isEmpty());
  }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCoreConfig)
#include "test_core_config.moc"
