// The system's report of the network on Windows, run for real (under Wine here): the IP helper's
// routing table read and its notifications registered; this machine, which reaches the network
// through an ordinary interface, reads online; and reports ended while the notifications of their
// registrations still arrive, from the system's threads, end cleanly.
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

#include "platform/network_reach.h"

namespace {
// Wine 8 answers the registrations with success and no handle, and never notifies.
const char *const kNoReport = "the IP helper gives no change notifications here (Wine stubs them): the client asks the service's address";
} // namespace

class TestNetworkReachWindows : public QObject
{
  Q_OBJECT

private slots:
  void readsThisMachineOnline()
  {
    const std::unique_ptr<NetworkReach> reach = NetworkReach::open();
    if (!reach) QSKIP(kNoReport);
    QVERIFY(reach->isOnline());
    // The registrations notify at once: the second look at the table they bring agrees.
    QSignalSpy changed(reach.get(), &NetworkReach::changed);
    QTest::qWait(500);
    QVERIFY(reach->isOnline());
    QCOMPARE(changed.count(), 0);
  }

  void endsWhileNotificationsArrive_data()
  {
    QTest::addColumn<int>("waitMs");
    QTest::newRow("at once: callbacks may still run") << 0;
    QTest::newRow("the event seen, the look pending") << 20;
    QTest::newRow("after the look") << 400;
  }

  void endsWhileNotificationsArrive()
  {
    QFETCH(int, waitMs);
    std::vector<std::unique_ptr<NetworkReach>> reaches;
    for (int i = 0; i < 20; ++i) {
      reaches.push_back(NetworkReach::open());
      if (!reaches.back()) QSKIP(kNoReport);
    }
    if (waitMs > 0) QTest::qWait(waitMs);
    reaches.clear();
    // Whatever the system had signalled or Qt had queued for them is gone with them.
    QTest::qWait(300);
    const std::unique_ptr<NetworkReach> after = NetworkReach::open();
    QVERIFY(after);
    QVERIFY(after->isOnline());
  }
};

QTEST_GUILESS_MAIN(TestNetworkReachWindows)
#include "test_network_reach_windows.moc"
