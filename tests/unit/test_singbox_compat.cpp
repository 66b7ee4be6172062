#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "common/type_error.h"
#include "core/singbox_compat.h"
#include "log_capture.h"
#include "test_support.h"
#include "json/json_fwd.h"

namespace {

// JSON written with single quotes, so that it reads well inside C++ strings.
Json j(const char *text)
{
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace

class TestSingboxCompat : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Every case of tests/fixtures/compat/cases.json: "input" migrated must equal "expected", key order included.
  // A case with "core_refuses" says why the core would still refuse its output: the migration
  // leaves that part as the service sent it.
  void migrates_data()
  {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QFile file(fixturePath(QStringLiteral("compat/cases.json")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const Json cases = Json::parse(file.readAll().toStdString());
    for (const Json &c : cases) {
      QTest::newRow(c["name"].get<std::string>().c_str())
          << QByteArray::fromStdString(c["input"].dump()) << QByteArray::fromStdString(c["expected"].dump(2));
    }
  }

  void migrates()
  {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    Json config = Json::parse(input.toStdString());
    SingboxCompat::migrateLegacySpecialOutbounds(config);
    const QByteArray actual = QByteArray::fromStdString(config.dump(2));
    if (actual != expected) qWarning().noquote() << "whole output:" << actual; // QCOMPARE shows only the start
    QCOMPARE(actual, expected);
  }

  // A dropped rule cannot be replaced; the log is where support finds what the line lost.
  void namesEveryDroppedGeoRule()
  {
    LogCapture log("velka.core");
    Json config = j("{'dns': {'rules': [{'geoip': ['cn'], 'server': 'local'}]},"
                    " 'route': {'rules': [{'outbound': 'direct'}, {'geosite': ['cn'], 'geoip': ['cn'], 'outbound': 'direct'}]}}");
    SingboxCompat::migrateLegacySpecialOutbounds(config);
    const QStringList dropped = log.lines().filter(QStringLiteral("dropped"));
    QCOMPARE(dropped.size(), 2);
    const QString dns = dropped.filter(QStringLiteral("dns.rules[0]")).value(0);
    QVERIFY2(dns.contains(QLatin1String("geoip")) && dns.contains(QLatin1String(R"("server":"local")")), qPrintable(dropped.join('\n')));
    const QString route = dropped.filter(QStringLiteral("route.rules[1]")).value(0);
    QVERIFY2(route.contains(QLatin1String("geosite, geoip")), qPrintable(dropped.join('\n')));
  }

  void failsOnRulesOfAnotherKind_data()
  {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("text rules") << QByteArray("{'route': {'rules': 'direct'}}");
    QTest::newRow("map rules, reached by the sniff step")
        << QByteArray("{'inbounds': [{'type': 'mixed', 'sniff': true}], 'route': {'rules': {'a': 1}}}");
    QTest::newRow("number rules") << QByteArray("{'route': {'rules': 5}}");
  }

  void failsOnRulesOfAnotherKind()
  {
    QFETCH(QByteArray, input);
    Json config = j(input.constData());
    QVERIFY_THROWS_EXCEPTION(TypeError, SingboxCompat::migrateLegacySpecialOutbounds(config));
  }
};

QTEST_GUILESS_MAIN(TestSingboxCompat)
#include "test_singbox_compat.moc"
