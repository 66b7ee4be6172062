/*
 * Calls the static rules of AccountPage and AccountStyle directly with rows from tables. Each
 * _data slot fills the table for the slot of the same name, which QtTest runs once per row. A
 * missing value is written as -1 or "<absent>" in the tables, so that the columns can hold plain
 * types, and becomes std::nullopt just before the call.
 */
#include <QtTest>

#include <QtWidgets>

#include "page/account_page.h"
#include "page/account_style.h"
#include "page_fixtures.h"
#include "page_test.h"
#include "ui/kit/app_style.h"

// The account page's rules by themselves: the order of the devices and how each kind is drawn.
// (The pages against the service: test_account_pages_window.)
class TestAccountPages : public PageTest
{
  Q_OBJECT

  static UserSessionData session(std::optional<qint64> eid, const QString &osType) { return PageFixtures::session(eid, osType); }

private Q_SLOTS:
  void sessionOrder_data()
  {
    QTest::addColumn<QList<qint64>>("eids"); // -1: no device number
    QTest::addColumn<qint64>("self");        // -1: unknown
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("this device first, then upwards") << QList<qint64>{3, 7, 5} << qint64(7) << QList<qint64>{7, 3, 5};
    // The other devices are sorted too, not just left as they came behind this one: 5, 3 turns
    // into 3, 5.
    QTest::newRow("this device already first") << QList<qint64>{7, 5, 3} << qint64(7) << QList<qint64>{7, 3, 5};
    QTest::newRow("without a number last, in their order") << QList<qint64>{-1, 9, -1, 4} << qint64(9) << QList<qint64>{9, 4, -1, -1};
    // With no device to put first, plain ascending order is left, and the session without a number
    // still ends the list.
    QTest::newRow("this device unknown") << QList<qint64>{8, -1, 2} << qint64(-1) << QList<qint64>{2, 8, -1};
  }

  void sessionOrder()
  {
    QFETCH(QList<qint64>, eids);
    QFETCH(qint64, self);
    QFETCH(QList<qint64>, expected);
    QList<UserSessionData> sessions;
    for (qsizetype i = 0; i < eids.size(); ++i) {
      UserSessionData s = session(eids[i] < 0 ? std::nullopt : std::optional<qint64>(eids[i]), QString());
      s.createTime = i; // tells the sessions without a number apart
      sessions << s;
    }
    const QList<UserSessionData> sorted = AccountPage::sortedSessions(sessions, self < 0 ? std::nullopt : std::optional<qint64>(self));
    QList<qint64> got;
    QList<qint64> unnumbered;
    for (const UserSessionData &s : sorted) {
      // Folds a missing number back to -1, the way the expected column writes it. The fixture has
      // to set device, as it is dereferenced unchecked.
      got << s.device->eid.value_or(-1);
      if (!s.device->eid) unnumbered << *s.createTime;
    }
    QCOMPARE(got, expected);
    // The -1 entries look alike in got, so their order is checked by createTime: {-1, 9, -1, 4}
    // gives them 0 and 2, which must come out as 0, 2.
    QVERIFY(std::is_sorted(unnumbered.begin(), unnumbered.end()));
  }

  void deviceKinds_data()
  {
    QTest::addColumn<QString>("osType"); // "<absent>" for none
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("colour");
    const QColor windows(0x00, 0x78, 0xD4), dark(0x1C, 0x1C, 0x1E), android(0x3D, 0xDC, 0x84), blue(0x00, 0x75, 0xF8);
    QTest::newRow("Windows") << "Windows"
                             << "icon_device_windows" << windows;
    // Case makes no difference to the kind.
    QTest::newRow("WINDOWS") << "WINDOWS"
                             << "icon_device_windows" << windows;
    QTest::newRow("macos") << "macos"
                           << "icon_device_mac" << dark;
    QTest::newRow("Mac") << "Mac"
                         << "icon_device_mac" << dark;
    QTest::newRow("iOS") << "iOS"
                         << "icon_device_phone" << dark;
    QTest::newRow("iPhone") << "iPhone"
                            << "icon_device_phone" << dark;
    QTest::newRow("iPad") << "iPad"
                          << "icon_device_phone" << dark;
    QTest::newRow("Android") << "Android"
                             << "icon_device_android" << android;
    QTest::newRow("Linux") << "Linux"
                           << "icon_devices" << blue;
    // The whole name has to match: a known name with something after it falls back to the general
    // icon and colour.
    QTest::newRow("Windows 11 (not listed)") << "Windows 11"
                                             << "icon_devices" << blue;
    QTest::newRow("absent") << "<absent>"
                            << "icon_devices" << blue;
  }

  void deviceKinds()
  {
    QFETCH(QString, osType);
    QFETCH(QString, icon);
    QFETCH(QColor, colour);
    const auto kind = AccountPage::deviceKind(osType == QLatin1String("<absent>") ? std::nullopt : std::optional<QString>(osType));
    // Icon and colour both come from the kind, and both are compared because neither settles it
    // alone: Mac and phone share the dark colour.
    QCOMPARE(AccountPage::deviceIcon(kind), icon);
    QCOMPARE(AccountStyle::deviceKindColour(kind), colour);
  }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp.
QTEST_MAIN(TestAccountPages)
#include "test_account_pages.moc"
