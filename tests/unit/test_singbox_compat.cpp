#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "common/type_error.h"
#include "util/singbox_compat.h"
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
  // Every case of fixtures/compat/cases.json: "input" migrated must equal "expected", key order included.
  void migrates_data()
  {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QFile file(QStringLiteral(VELKA_COMPAT_FIXTURES "/cases.json"));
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
    QCOMPARE(QByteArray::fromStdString(config.dump(2)), expected);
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
