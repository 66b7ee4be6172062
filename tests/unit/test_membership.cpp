#include <QtTest>

#include "l10n/texts.h"
#include "model/membership.h"

namespace {
constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kMin = 60'000;
constexpr qint64 kHour = 60 * kMin;
constexpr qint64 kDay = 24 * kHour;

UserResp user(qint64 level, std::optional<qint64> left, qint64 freeTime = 0)
{
  UserResp u;
  u.level = level;
  // Asks whether a value is present, not whether it is nonzero: a left of 0 still sets an expiry,
  // at kNow itself.
  if (left) u.expireTime = kNow + *left;
  u.freeTime = freeTime;
  return u;
}
} // namespace

class TestMembership : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { Texts::load(QStringLiteral("en")); }

  void lines_data()
  {
    QTest::addColumn<qint64>("level");
    QTest::addColumn<qint64>("left"); // -1: no expiry at all
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("card");

    QTest::newRow("gold, 36 hours") << qint64(2) << 36 * kHour << "Gold VIP, 2 days left"
                                    << "Expires 2 days left";
    QTest::newRow("gold, exactly 24 hours") << qint64(2) << kDay << "Gold VIP, 2 days left"
                                            << "Expires 2 days left";
    QTest::newRow("trial, 5 h 30 min") << qint64(1) << 5 * kHour + 30 * kMin << "Trial 5 hours"
                                       << "Expires 5 hours";
    QTest::newRow("black gold, 45 minutes") << qint64(3) << 45 * kMin << "Black Gold, 45 minutes left"
                                            << "Expires 45 minutes left";
    QTest::newRow("under a minute") << qint64(2) << qint64(30'000) << "Gold VIP, Membership expired left"
                                    << "Expires Membership expired left";
    QTest::newRow("expired") << qint64(2) << -kHour << "Membership expired"
                             << "Expires Membership expired";
    QTest::newRow("no expiry") << qint64(3) << qint64(-1) << "Membership expired"
                               << "Expires Membership expired";
    QTest::newRow("level 0 with time left") << qint64(0) << 3 * kDay << "Membership expired"
                                            << "Expires ";
  }

  void lines()
  {
    QFETCH(qint64, level);
    QFETCH(qint64, left);
    QFETCH(QString, home);
    QFETCH(QString, card);
    // -1 is turned into a missing expiry, so no row can stand for one that passed 1 ms ago.
    const UserResp u = user(level, left == -1 ? std::nullopt : std::optional<qint64>(left));
    QCOMPARE(Membership::homeStatusLine(u, kNow), home);
    QCOMPARE(Membership::accountCardLine(u, kNow), card);
  }

  void creditedTime_data()
  {
    QTest::addColumn<qint64>("freeTime");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "0 hours";
    QTest::newRow("3 days 2 hours") << 3 * kDay + 2 * kHour << "4 days";
    QTest::newRow("90 minutes") << 90 * kMin << "1 hours";
    QTest::newRow("under a minute") << qint64(5'000) << "";
  }

  void creditedTime()
  {
    QFETCH(qint64, freeTime);
    QFETCH(QString, text);
    // The expiry is the same in each row; the text comes from freeTime, a duration that needs no
    // present time.
    QCOMPARE(Membership::shareLongTime(user(1, kDay, freeTime)), text);
  }

  void tierLabels()
  {
    QCOMPARE(Membership::tierLabel(user(0, {})), QStringLiteral("Expired"));
    QCOMPARE(Membership::tierLabel(user(1, {})), QStringLiteral("Free VIP"));
    QCOMPARE(Membership::tierLabel(user(3, {})), QStringLiteral("Black Gold"));
    // A level without a label gives empty text.
    QCOMPARE(Membership::tierLabel(user(-1, {})), QString());
  }

  void chineseJoinsWithoutBlanks()
  {
    Texts::load(QStringLiteral("cn"));
    QCOMPARE(Membership::homeStatusLine(user(2, 36 * kHour), kNow), QStringLiteral("黄金会员，2天后到期"));
    QCOMPARE(Membership::shareLongTime(user(1, kDay, 0)), QStringLiteral("0小时"));
    Texts::load(QStringLiteral("en"));
  }
};

QTEST_GUILESS_MAIN(TestMembership)
#include "test_membership.moc"
