#include <QtTest>

#include <QProcess>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "platform/process_end.h"
#include "platform/velka_core_name.h"
#include "test_support.h"
#include "util/core_config.h"
#include "json/json_fwd.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const QByteArray &text)
{
  // replace() edits in place, hence the copy of the const argument. Every single quote becomes a
  // double one, so {'a': 'b'} parses as {"a": "b"}, and no value can contain an apostrophe.
  // Malformed text makes parse() throw.
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// The defaults describe a core that never ran: not started, exit code -1, no errors. run() returns
// them when the file can't be written or the process can't be launched, which keeps that apart
// from a refusal, whose code is 1.
struct CoreRun
{
  bool started = false;
  int exitCode = -1;
  // Only the log lines containing FATAL, joined by newlines; empty if there were none.
  QString errors;
};

} // namespace

// The configurations the client writes for the lines the service sends are ones the core starts
// with. The stand-in core refuses what the shipped core refuses, by its own reading of the
// configuration.
class TestCoreAccepts : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;

  // Lies inside _home, so it goes away with the temporary folder. The space in the name means that
  // paths with a space get exercised too.
  QString ruleSetFolder() const { return _home.filePath(QStringLiteral("rule sets")); }

  // Runs the core with configuration until it has started (then ends it) or has given up.
  CoreRun run(const QByteArray &configuration)
  {
    // Counts across all rows of both tests, giving config-1.json, config-2.json and so on, so no
    // run reads or overwrites another's file.
    static int serial = 0;
    QFile file(_home.filePath(QStringLiteral("config-%1.json").arg(++serial)));
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size()) return {};
    // Closing flushes the buffered text; the core must find the whole file when it opens it.
    file.close();

    QProcess core;
    startStandInCore(core, file.fileName(), _home.path());
    CoreRun result;
    if (!core.waitForStarted()) return result;
    // Gathered over several reads, because the start message may arrive split between two of them.
    // The loop ends on that message, on the core's exit, or when a single wait of 10 seconds
    // brings nothing; the limit is per wait, not for the whole start.
    QByteArray output;
    // The core logs on standard error, its refusals among the rest.
    while (!output.contains("velka_core started") && core.state() == QProcess::Running && core.waitForReadyRead(10000))
      output += core.readAllStandardError();
    result.started = output.contains("velka_core started");
    if (result.started) ProcessEnd::askToEnd(core); // as the client ends it
    core.waitForFinished(10000);
#ifdef Q_OS_WIN
    // There that is a kill, whose exit code says nothing: only a refusal's does.
    result.exitCode = result.started ? 0 : core.exitCode();
#else
    result.exitCode = core.exitCode();
#endif
    // What was written just before the exit may not have been read by the loop, and a refusal's
    // FATAL line typically comes last.
    output += core.readAllStandardError();
    result.errors = QString::fromUtf8(output).split(QLatin1Char('\n')).filter(QStringLiteral("FATAL")).join(QLatin1Char('\n'));
    return result;
  }

  // A configuration the stand-in starts with; the refusal cases each break one thing in it.
  static Json accepted()
  {
    // The parts refer to each other by tag: the remote DNS server and the route's final need
    // 'proxy', the private address rule and the rule set download need 'direct', and both rule
    // lists need 'ads'. A change that drops a tag leaves its users dangling.
    return j(
        "{'dns': {'servers': [{'type': 'https', 'tag': 'remote', 'server': '1.1.1.1', 'detour': 'proxy', 'domain_resolver': 'local'},"
        " {'type': 'udp', 'tag': 'local', 'server': '223.5.5.5'}], 'rules': [{'rule_set': ['ads'], 'server': 'local'}], 'final': 'remote'},"
        " 'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 7890}],"
        " 'outbounds': [{'type': 'selector', 'tag': 'proxy', 'outbounds': ['hk-1', 'direct'], 'default': 'hk-1'},"
        " {'type': 'trojan', 'tag': 'hk-1', 'server': '203.0.113.1', 'server_port': 443, 'password': 'p'},"
        " {'type': 'direct', 'tag': 'direct'}],"
        " 'route': {'rules': [{'action': 'sniff'}, {'rule_set': 'ads', 'action': 'reject'}, {'ip_is_private': true, 'outbound': 'direct'}],"
        " 'rule_set': [{'tag': 'ads', 'type': 'remote', 'url': 'https://rules.example/ads.srs', 'download_detour': 'direct'}],"
        " 'final': 'proxy'}}");
  }

private Q_SLOTS:
  void initTestCase()
  {
    // Checked first, since without the binary every run would fail to launch and report no errors
    // to explain it.
    QVERIFY2(QFile::exists(QDir(Paths::assetsBin()).filePath(VelkaCoreName::name())), "the stand-in core is missing");
    await(CoreConfig::copyRuleSets(Paths::assets() + QStringLiteral("/core/srs"), ruleSetFolder()));
  }

  void legacyLinesStartTheCore_data()
  {
    QTest::addColumn<bool>("global");
    QTest::addColumn<QByteArray>("line");
    QFile file(QStringLiteral(VELKA_LEGACY_LINES));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const Json lines = Json::parse(file.readAll().toStdString());
    for (const Json &line : lines) {
      // Two rows per recorded line: one named "x" yields "x (smart)" and then "x (global)".
      for (const bool global : {false, true}) {
        const std::string name = line["name"].get<std::string>() + (global ? " (global)" : " (smart)");
        QTest::newRow(name.c_str()) << global << QByteArray::fromStdString(line["config"].dump());
      }
    }
  }

  void legacyLinesStartTheCore()
  {
    QFETCH(bool, global);
    QFETCH(QByteArray, line);
    const QByteArray prepared = CoreConfig::handleConfig(line, {.isGlobal = global, .ruleSetFolder = ruleSetFolder()});
    const CoreRun outcome = run(prepared);
    // On failure the message shows the FATAL lines followed by the whole prepared configuration,
    // enough to reproduce the run by hand.
    QVERIFY2(outcome.started, qPrintable(outcome.errors + QLatin1Char('\n') + QString::fromUtf8(prepared)));
    QCOMPARE(outcome.exitCode, 0);
  }

  void refusesWhatTheCoreRefuses_data()
  {
    // In a merge patch objects merge key by key, null removes a key, and a list replaces the old
    // list whole.
    QTest::addColumn<QByteArray>("change"); // merged into the accepted configuration (JSON merge patch)
    QTest::addColumn<QString>("fatal");

    // An empty fatal means that the core must start. This row proves the base configuration good,
    // so that the other rows' refusals come from their change.
    QTest::newRow("nothing changed") << QByteArray("{}") << QString();
    QTest::newRow("an unknown outbound field") << QByteArray("{'outbounds': [{'type': 'direct', 'tag': 'direct', 'sniff': true}]}")
                                               << QStringLiteral("unknown field \"sniff\"");
    QTest::newRow("an unknown route field") << QByteArray("{'route': {'rules_set': []}}") << QStringLiteral("unknown field \"rules_set\"");
    // The new server list no longer has 'remote', so final, which names it, is removed with null;
    // otherwise that dangling name would be a second error. The detour rows below do the same.
    QTest::newRow("a typed DNS server with a strategy")
        << QByteArray(
               "{'dns': {'servers': [{'type': 'udp', 'tag': 'local', 'server': '223.5.5.5', 'strategy': 'ipv4_only'}], 'final': null}}")
        << QStringLiteral("unknown field \"strategy\"");
    QTest::newRow("an unknown cache_file field")
        << QByteArray("{'experimental': {'cache_file': {'enabled': true, 'size': 1}}}") << QStringLiteral("unknown field \"size\"");
    QTest::newRow("a tag that is a number") << QByteArray("{'inbounds': [{'type': 'mixed', 'tag': 7}]}")
                                            << QStringLiteral("inbounds[0].tag: json: cannot unmarshal number");
    QTest::newRow("outbounds that are not a list")
        << QByteArray("{'outbounds': {'type': 'direct'}}") << QStringLiteral("outbounds: json: cannot unmarshal object into a list");
    QTest::newRow("route rules that are not a list")
        << QByteArray("{'route': {'rules': {'outbound': 'direct'}}}") << QStringLiteral("route.rules: json: cannot unmarshal object");
    QTest::newRow("an unknown outbound type") << QByteArray("{'outbounds': [{'type': 'teleport', 'tag': 'x'}]}")
                                              << QStringLiteral("unknown type: teleport");
    QTest::newRow("a DNS detour through an empty direct outbound")
        << QByteArray("{'dns': {'servers': [{'type': 'udp', 'tag': 'local', 'server': '223.5.5.5', 'detour': 'direct'}], 'final': null}}")
        << QStringLiteral("detour to an empty direct outbound makes no sense");
    QTest::newRow("a legacy DNS detour through an empty direct outbound")
        << QByteArray("{'dns': {'servers': [{'tag': 'local', 'address': '223.5.5.5', 'detour': 'direct'}], 'final': null}}")
        << QStringLiteral("detour to an empty direct outbound makes no sense");
    QTest::newRow("a DNS detour to no outbound")
        << QByteArray("{'dns': {'servers': [{'type': 'udp', 'tag': 'local', 'server': '223.5.5.5', 'detour': 'Auto'}], 'final': null}}")
        << QStringLiteral("outbound detour not found: Auto");
    // 'proxy' and 'direct' stay in the replaced list because DNS and route still name them; only
    // the default 'block' is missing.
    QTest::newRow("a selector default to no outbound") << QByteArray("{'outbounds': [{'type': 'selector', 'tag': 'proxy', 'outbounds': "
                                                                     "['direct'], 'default': 'block'}, {'type': 'direct', 'tag': "
                                                                     "'direct'}]}")
                                                       << QStringLiteral("default outbound not found: block");
    QTest::newRow("a group without members")
        << QByteArray("{'outbounds': [{'type': 'urltest', 'tag': 'proxy', 'outbounds': []}, {'type': 'direct', 'tag': 'direct'}]}")
        << QStringLiteral("missing tags");
    QTest::newRow("a group member that is no outbound")
        << QByteArray("{'outbounds': [{'type': 'urltest', 'tag': 'proxy', 'outbounds': ['gone']}, {'type': 'direct', 'tag': 'direct'}]}")
        << QStringLiteral("outbound not found: gone");
    QTest::newRow("a final to no outbound") << QByteArray("{'route': {'final': 'Auto'}}")
                                            << QStringLiteral("default outbound not found: Auto");
    QTest::newRow("a rule to no outbound") << QByteArray("{'route': {'rules': [{'port': 22, 'outbound': 'ssh'}]}}")
                                           << QStringLiteral("outbound not found: ssh");
    QTest::newRow("a rule on no rule set") << QByteArray("{'route': {'rules': [{'rule_set': ['geoip-cn'], 'outbound': 'direct'}]}}")
                                           << QStringLiteral("rule-set not found: geoip-cn");
    QTest::newRow("a DNS rule to no server") << QByteArray("{'dns': {'rules': [{'domain': ['a.example'], 'server': 'gone'}]}}")
                                             << QStringLiteral("server not found: gone");
    QTest::newRow("a geosite route rule") << QByteArray("{'route': {'rules': [{'geosite': ['cn'], 'outbound': 'direct'}]}}")
                                          << QStringLiteral("removed in sing-box 1.12.0");
    // The expected text includes the position, so the core has to look inside nested rules: the
    // first rule within the first route rule.
    QTest::newRow("a geoip rule inside a logical rule")
        << QByteArray("{'route': {'rules': [{'type': 'logical', 'mode': 'or', 'rules': [{'geoip': ['cn']}], 'outbound': 'direct'}]}}")
        << QStringLiteral("route.rules[0].rules[0]: geoip database");
    QTest::newRow("a geosite DNS rule") << QByteArray("{'dns': {'rules': [{'geosite': ['cn'], 'server': 'local'}]}}")
                                        << QStringLiteral("dns.rules[0]: geosite database");
    QTest::newRow("a local rule set without a path")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'format': 'binary'}]}}") << QStringLiteral("missing path");
    QTest::newRow("a local rule set without a format")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'path': '@SRS@/geoip-cn.srs'}]}}")
        << QStringLiteral("missing format");
    QTest::newRow("a remote rule set without a url")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote', 'format': 'binary'}]}}") << QStringLiteral("missing url");
    // accepted() gives no format either, but its url ends in .srs; here the url has no such
    // ending.
    QTest::newRow("a remote rule set whose url tells no format")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote', 'url': 'https://rules.example/ads'}]}}")
        << QStringLiteral("missing format");
  }

  void refusesWhatTheCoreRefuses()
  {
    QFETCH(QByteArray, change);
    QFETCH(QString, fatal);
    Json config = accepted();
    // @SRS@ is filled in before parsing, as the folder is known only at run time.
    config.merge_patch(j(change.replace("@SRS@", ruleSetFolder().toUtf8())));
    const CoreRun outcome = run(QByteArray::fromStdString(config.dump(2)));
    if (fatal.isEmpty()) {
      QVERIFY2(outcome.started, qPrintable(outcome.errors));
      return;
    }
    QVERIFY(!outcome.started);
    // Exit code 1 rules out a core that never launched, which would leave -1.
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.errors.startsWith(QLatin1String("FATAL[")) && outcome.errors.contains(fatal), qPrintable(outcome.errors));
  }
};

// Provides main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCoreAccepts)
#include "test_core_accepts.moc"
