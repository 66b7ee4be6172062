#include <QtTest>

#include <ctime>

#include "text/message_time.h"

class TestMessageTime : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void dates_data()
  {
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<QString>("text"); // empty: the current time
    QTest::newRow("milliseconds") << qint64(1714550950123) << "2024-05-01 08:09:10";
    QTest::newRow("microseconds keep two fraction digits") << qint64(1714550950123456) << "2024-05-01 08:09:10.12";
    QTest::newRow("whole microseconds") << qint64(1714550950123000) << "2024-05-01 08:09:10";
    QTest::newRow("seconds mean now") << qint64(1714550950) << "";
    QTest::newRow("zero means now") << qint64(0) << "";
  }

  void dates()
  {
    QFETCH(qint64, stamp);
    QFETCH(QString, text);
    const QString shown = MessageTime::timestampToDateStr(stamp);
    if (!text.isEmpty()) {
      QCOMPARE(shown, text);
    } else {
      const QDateTime parsed = QDateTime::fromString(shown.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTime())) < 5);
    }
  }
};

int main(int argc, char *argv[])
{
  qputenv("TZ", "UTC"); // the expected texts are in UTC
  tzset();
  QCoreApplication app(argc, argv);
  TestMessageTime test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_message_time.moc"
