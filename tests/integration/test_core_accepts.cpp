#include <QtTest>

#include <QProcess>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "common/paths.h"
#include "core/core_config.h"
#include "platform/process_end.h"
#include "platform/velka_core_name.h"
#include "test_support.h"
#include "json/json_fwd.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const QByteArray &text)
{
  // Every single quote becomes a double quote, so {'port': 22} is parsed as {"port": 22}. A text
  // passed here therefore cannot hold an apostrophe inside a value.
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// What one run of the core came to. A run that never got as far as a process keeps these defaults,
// and its exit code of -1 differs from both the 0 and the 1 that the tests compare with.
struct CoreRun
{
  bool started = false;
  int exitCode = -1;
  QString errors;   // its FATAL lines
  QString warnings; // its deprecation warnings
};

} // namespace

// The configurations the client writes for the lines the service sends are ones the core starts
// with. The stand-in core refuses what the shipped core refuses, by its own reading of the
// configuration.
class TestCoreAccepts : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;

  // The folder name holds a space, so the rule-set paths written into the configurations hold one
  // too.
  QString ruleSetFolder() const { return _home.filePath(QStringLiteral("rule sets")); }

  // Runs the core with configuration until it has started (then ends it) or has given up.
  CoreRun run(const QByteArray &configuration)
  {
    // Each run writes a file of its own, config-1.json, then config-2.json, so a second run within
    // one case does not overwrite the first one's file. They go when _home is destroyed.
    static int serial = 0;
    QFile file(_home.filePath(QStringLiteral("config-%1.json").arg(++serial)));
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size()) return {};
    // Closing flushes what QFile still buffers; the core must find the whole text when it opens
    // the file.
    file.close();

    QProcess core;
    startStandInCore(core, file.fileName(), _home.path());
    CoreRun result;
    if (!core.waitForStarted()) return result;
    // Output is gathered across reads, so the start message is found even if it arrives in two
    // pieces. The loop ends on that message, on the process ending, or after 10 seconds without
    // new output; the limit is for each wait, not for the whole run.
    QByteArray output;
    // The core logs on standard error, its refusals among the rest.
    while (!output.contains("sing-box started") && core.state() == QProcess::Running && core.waitForReadyRead(10000))
      output += core.readAllStandardError();
    result.started = output.contains("sing-box started");
    if (result.started) ProcessEnd::askToEnd(core); // as the client ends it
    // The exit code below means something only once the process has finished. A core that refused
    // its configuration ends by itself, one that started ends because of the request above.
    core.waitForFinished(10000);
#ifdef Q_OS_WIN
    // There that is a kill, whose exit code says nothing: only a refusal's does.
    result.exitCode = result.started ? 0 : core.exitCode();
#else
    // Here a core that started must also end well when asked: its real exit code is kept, and
    // legacyLinesStartTheCore() compares it with 0.
    result.exitCode = core.exitCode();
#endif
    // Picks up what came after the last read in the loop, such as the tail of a refusal written
    // just before the process ended.
    output += core.readAllStandardError();
    // The core colours its level words.
    const QStringList lines =
        QString::fromUtf8(output).remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m"))).split(QLatin1Char('\n'));
    // The colour codes have to be gone by now, because refusesWhatTheCoreRefuses() wants the text
    // to begin with "FATAL[". Without any such line this is an empty string.
    result.errors = lines.filter(QStringLiteral("FATAL")).join(QLatin1Char('\n'));
    // The lines keep the order in which the core logged them, which warnsOfTheFormsThatAreGoing()
    // relies on when it compares them one by one.
    result.warnings = lines.filter(QStringLiteral("is deprecated")).join(QLatin1Char('\n'));
    return result;
  }

  // A configuration the stand-in starts with; the refusal cases each break one thing in it.
  Json accepted() const
  {
    // The parts refer to each other by tag: the DNS rule and a route rule name the rule set 'ads',
    // the selector lists 'hk-1' and 'direct', and both 'final' entries name something defined
    // here. A patch that drops a tag must deal with what refers to it, or the core may have a
    // second thing to refuse.
    return j(
        QByteArray(
            "{'dns': {'servers': [{'type': 'https', 'tag': 'remote', 'server': '1.1.1.1', 'detour': 'proxy', 'domain_resolver': 'local'},"
            " {'type': 'udp', 'tag': 'local', 'server': '223.5.5.5'}], 'rules': [{'rule_set': ['ads'], 'server': 'local'}], 'final': "
            "'remote'},"
            " 'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 7890}],"
            " 'outbounds': [{'type': 'selector', 'tag': 'proxy', 'outbounds': ['hk-1', 'direct'], 'default': 'hk-1'},"
            " {'type': 'trojan', 'tag': 'hk-1', 'server': '203.0.113.1', 'server_port': 443, 'password': 'p'},"
            " {'type': 'direct', 'tag': 'direct'}],"
            " 'route': {'rules': [{'action': 'sniff'}, {'rule_set': 'ads', 'action': 'reject'}, {'ip_is_private': true, 'outbound': "
            "'direct'}],"
            " 'rule_set': [{'tag': 'ads', 'type': 'local', 'format': 'binary', 'path': '@SRS@/geosite-cn.srs'}],"
            " 'final': 'proxy', 'default_domain_resolver': 'local'}}")
            .replace("@SRS@", ruleSetFolder().toUtf8()));
  }

private Q_SLOTS:
  void initTestCase()
  {
    // If this function fails, Qt Test runs none of the cases, so a missing core is reported once
    // and not by every row.
    QVERIFY2(QFile::exists(QDir(Paths::assetsBin()).filePath(VelkaCoreName::name())), "the stand-in core is missing");
    // This has to be complete before any case runs, as accepted() points at geosite-cn.srs in this
    // folder. The placeholder below needs the folder as well, since opening a QFile creates no
    // directories.
    await(CoreConfig::copyRuleSets(Paths::assets() + QStringLiteral("/core/srs"), ruleSetFolder()));
    // What the client shipped before it built its rule sets: a file the real core cannot read.
    QFile placeholder(QDir(ruleSetFolder()).filePath(QStringLiteral("placeholder.srs")));
    // After "SRS" and one byte of value 1 comes plain text where the core expects zlib data, which
    // gives the "zlib: invalid header" that one of the refusal rows looks for.
    QVERIFY(placeholder.open(QIODevice::WriteOnly) && placeholder.write("SRS\x01velka fixture: not a real rule set") > 0);
  }

  // Each entry of the fixture gives two rows, one for each value of isGlobal, so three entries
  // would make six. The suffix in the row name tells which one failed.
  void legacyLinesStartTheCore_data()
  {
    QTest::addColumn<bool>("global");
    QTest::addColumn<QByteArray>("line");
    QFile file(fixturePath(QStringLiteral("lines/legacy_lines.json")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const Json lines = Json::parse(file.readAll().toStdString());
    for (const Json &line : lines) {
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
    // Only a failure that mentions "initial rule-set: " earns a second run. Any other refusal
    // stays as the outcome, so the retry cannot hide a different fault in the prepared
    // configuration.
    CoreRun outcome = run(prepared);
    // These lines name rule-set hosts that do not resolve: the core cannot get them, and the
    // client starts the line without them, as here.
    if (!outcome.started && outcome.errors.contains(QLatin1String("initial rule-set: ")))
      outcome = run(CoreConfig::withoutRuleSets(prepared, CoreConfig::remoteRuleSets(prepared)));
    QVERIFY2(outcome.started, qPrintable(outcome.errors + QLatin1Char('\n') + QString::fromUtf8(prepared)));
    QCOMPARE(outcome.exitCode, 0);
    // The forms 1.14 removed are gone: the 1.12 core has nothing to warn of.
    QVERIFY2(outcome.warnings.isEmpty(), qPrintable(outcome.warnings + QLatin1Char('\n') + QString::fromUtf8(prepared)));
  }

  // The check above means something only if the core warns where the real one does.
  void warnsOfTheFormsThatAreGoing_data()
  {
    // In a merge patch null removes a key, objects are merged key by key and a list replaces the
    // old list whole. Expected warnings stand in the order the core logs them.
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QStringList>("warnings");
    const QString legacy = QStringLiteral("legacy DNS servers is deprecated");
    const QString resolver = QStringLiteral("missing `route.default_domain_resolver`");
    QTest::newRow("typed servers, a default resolver") << QByteArray("{}") << QStringList();
    QTest::newRow("two servers without a default resolver")
        << QByteArray("{'route': {'default_domain_resolver': null}}") << QStringList{resolver};
    // The new server list no longer holds 'remote', so 'final', which names it, is removed too.
    // The default resolver 'local' is still defined, hence a single warning.
    QTest::newRow("a legacy server") << QByteArray(
                                            "{'dns': {'servers': [{'tag': 'local', 'address': '223.5.5.5'}], 'rules': [], 'final': null}}")
                                     << QStringList{legacy};
    QTest::newRow("a legacy server among two, no default resolver")
        << QByteArray("{'dns': {'servers': [{'tag': 'remote', 'address': 'tls://1.1.1.1'}, {'type': 'udp', 'tag': 'local', 'server': "
                      "'223.5.5.5'}], 'final': null}, 'route': {'default_domain_resolver': null}}")
        << QStringList{legacy, resolver};
  }

  void warnsOfTheFormsThatAreGoing()
  {
    QFETCH(QByteArray, change);
    QFETCH(QStringList, warnings);
    Json config = accepted();
    config.merge_patch(j(change));
    const CoreRun outcome = run(QByteArray::fromStdString(config.dump(2)));
    QVERIFY2(outcome.started, qPrintable(outcome.errors));
    // Splitting an empty string gives a list with one empty entry, which would count as one
    // warning where none was logged.
    const QStringList seen = outcome.warnings.isEmpty() ? QStringList() : outcome.warnings.split(QLatin1Char('\n'));
    // Comparing the sizes first also guards the loop: a mismatch returns here, before seen[i]
    // could run past the end.
    QCOMPARE(seen.size(), warnings.size());
    for (qsizetype i = 0; i < warnings.size(); ++i)
      QVERIFY2(seen[i].contains(warnings[i]), qPrintable(seen[i]));
  }

  void refusesWhatTheCoreRefuses_data()
  {
    QTest::addColumn<QByteArray>("change"); // merged into the accepted configuration (JSON merge patch)
    // Text that must occur in the FATAL lines; an empty one means that the core has to start.
    QTest::addColumn<QString>("fatal");

    QTest::newRow("nothing changed") << QByteArray("{}") << QString();
    // The new list also drops 'proxy', which route.final still names. The row expects the unknown
    // field to be reported all the same, so that check has to come before the one on references.
    QTest::newRow("an unknown outbound field") << QByteArray("{'outbounds': [{'type': 'direct', 'tag': 'direct', 'sniff': true}]}")
                                               << QStringLiteral("unknown field \"sniff\"");
    QTest::newRow("an unknown route field") << QByteArray("{'route': {'rules_set': []}}") << QStringLiteral("unknown field \"rules_set\"");
    QTest::newRow("a typed DNS server with a strategy")
        << QByteArray(
               "{'dns': {'servers': [{'type': 'udp', 'tag': 'local', 'server': '223.5.5.5', 'strategy': 'ipv4_only'}], 'final': null}}")
        << QStringLiteral("unknown field \"strategy\"");
    QTest::newRow("an unknown cache_file field")
        << QByteArray("{'experimental': {'cache_file': {'enabled': true, 'size': 1}}}") << QStringLiteral("unknown field \"size\"");
    QTest::newRow("a tag that is a number") << QByteArray("{'inbounds': [{'type': 'mixed', 'tag': 7}]}")
                                            << QStringLiteral("inbounds[0].tag: json: cannot unmarshal number");
    // A patch object put over a list does not merge with it but takes its place, so 'outbounds'
    // becomes an object here.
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
    // 'proxy' and 'direct' are kept because the route refers to them, which leaves 'block' as the
    // only name without an outbound. The two group rows below do the same.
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
    QTest::newRow("a geoip rule inside a logical rule")
        << QByteArray("{'route': {'rules': [{'type': 'logical', 'mode': 'or', 'rules': [{'geoip': ['cn']}], 'outbound': 'direct'}]}}")
        << QStringLiteral("route.rules[0].rules[0]: geoip database");
    QTest::newRow("a geosite DNS rule") << QByteArray("{'dns': {'rules': [{'geosite': ['cn'], 'server': 'local'}]}}")
                                        << QStringLiteral("dns.rules[0]: geosite database");
    // The path in accepted() does not linger although the tag is the same, because the whole
    // rule_set list is replaced.
    QTest::newRow("a local rule set without a path")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'format': 'binary'}]}}") << QStringLiteral("missing path");
    QTest::newRow("a local rule set without a format")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'path': '@SRS@/geoip-cn.srs'}]}}")
        << QStringLiteral("missing format");
    QTest::newRow("a local rule set the core cannot read")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'format': 'binary', 'path': '@SRS@/placeholder.srs'}]}}")
        << QStringLiteral("FATAL[0000] create service: initialize router: parse rule-set[0]: zlib: invalid header");
    // The expected text stops after "open " since the path that follows lies in a temporary folder
    // and differs from run to run.
    QTest::newRow("a local rule set that is not there")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'local', 'format': 'binary', 'path': '@SRS@/none.srs'}]}}")
        << QStringLiteral("create service: initialize router: parse rule-set[0]: open ");
    // The .invalid domain is reserved and never resolves, so the row needs no network. Unlike a
    // bad local file, which fails at "create service", this fails at "start service", with the
    // "initial rule-set: " that legacyLinesStartTheCore() looks for.
    QTest::newRow("a remote rule set whose host does not resolve")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote', 'format': 'binary', 'url': "
                      "'https://rules.velka-sim.invalid/ads.srs', 'download_detour': 'direct'}]}}")
        << QStringLiteral("FATAL[0000] start service: initialize rule-set[0]: initial rule-set: ads: Get "
                          "\"https://rules.velka-sim.invalid/ads.srs\": lookup rules.velka-sim.invalid");
    QTest::newRow("a remote rule set without a url")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote', 'format': 'binary'}]}}") << QStringLiteral("missing url");
    QTest::newRow("a remote rule set whose url tells no format")
        << QByteArray("{'route': {'rule_set': [{'tag': 'ads', 'type': 'remote', 'url': 'https://rules.example/ads'}]}}")
        << QStringLiteral("missing format");
  }

  void refusesWhatTheCoreRefuses()
  {
    QFETCH(QByteArray, change);
    QFETCH(QString, fatal);
    Json config = accepted();
    // The rows hold @SRS@ in place of the folder, and it has to be filled in before the text is
    // parsed.
    config.merge_patch(j(change.replace("@SRS@", ruleSetFolder().toUtf8())));
    const CoreRun outcome = run(QByteArray::fromStdString(config.dump(2)));
    if (fatal.isEmpty()) {
      QVERIFY2(outcome.started, qPrintable(outcome.errors));
      return;
    }
    QVERIFY(!outcome.started);
    // A refusal exits with 1. This also rules out a run that never launched, which would satisfy
    // the check above but leaves -1 here.
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.errors.startsWith(QLatin1String("FATAL[")) && outcome.errors.contains(fatal), qPrintable(outcome.errors));
  }
};

// The main function made here uses QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCoreAccepts)
#include "test_core_accepts.moc"
