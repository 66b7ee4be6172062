// The system's report of the network on Linux, against the kernel: each case runs in a network
// namespace of its own (root only), where links and routes are made and taken away with ip(8),
// and the report follows what the kernel's main table says.
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sched.h>

#include "platform/network_reach.h"

class TestNetworkReach : public QObject
{
  Q_OBJECT

  static void ip(const QString &line)
  {
    QProcess process;
    process.start(QStringLiteral("ip"), line.split(QLatin1Char(' ')));
    QVERIFY2(process.waitForFinished(10000), qPrintable(line));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QStringLiteral("ip %1: %2").arg(line, QString::fromLocal8Bit(process.readAllStandardError()))));
  }

private slots:
  void initTestCase()
  {
    if (::unshare(CLONE_NEWNET) != 0) QSKIP("a network namespace of its own needs root (CAP_SYS_ADMIN)");
  }

  void followsTheKernelsRoutes_data()
  {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("onlineBefore");
    QTest::addColumn<bool>("onlineAfter");
    const QStringList link{"link add v0 type veth peer name v1", "link set v1 up", "link set v0 up", "addr add 10.9.0.2/24 dev v0"};
    const QStringList routed = link + QStringList{"route add default via 10.9.0.1 dev v0"};
    QTest::newRow("a default route comes") << link << QStringList{"route add default via 10.9.0.1 dev v0"} << false << true;
    QTest::newRow("the default route goes") << routed << QStringList{"route del default"} << true << false;
    QTest::newRow("an IPv6 default route") << link << QStringList{"-6 route add default dev v0"} << false << true;
    QTest::newRow("the carrier drops") << routed << QStringList{"link set v1 down"} << true << false;
    QTest::newRow("the carrier comes back") << routed + QStringList{"link set v1 down"} << QStringList{"link set v1 up"} << false << true;
    QTest::newRow("the link is taken down") << routed << QStringList{"link set v0 down"} << true << false;
    QTest::newRow("a default route over the loopback")
        << QStringList{"link set lo up"} << QStringList{"route add default dev lo"} << false << false;
    QTest::newRow("an unreachable default route") << link << QStringList{"route add unreachable default"} << false << false;
    // The core's tunnel routes through a table of its own.
    QTest::newRow("a default route in another table") << link << QStringList{"route add default dev v0 table 2022"} << false << false;
  }

  void followsTheKernelsRoutes()
  {
    QFETCH(QStringList, before);
    QFETCH(QStringList, change);
    QFETCH(bool, onlineBefore);
    QFETCH(bool, onlineAfter);
    QVERIFY(::unshare(CLONE_NEWNET) == 0); // a fresh namespace: only the loopback, down
    for (const QString &line : before)
      ip(line);
    const std::unique_ptr<NetworkReach> reach = NetworkReach::open();
    QVERIFY(reach);
    QCOMPARE(reach->isOnline(), onlineBefore);
    QSignalSpy changed(reach.get(), &NetworkReach::changed);
    for (const QString &line : change)
      ip(line);
    if (onlineAfter != onlineBefore) {
      QTRY_COMPARE(reach->isOnline(), onlineAfter);
      QCOMPARE(changed.count(), 1);
    } else {
      // The kernel's messages about the change arrive, and nothing is reported.
      QTest::qWait(500);
      QCOMPARE(reach->isOnline(), onlineAfter);
      QCOMPARE(changed.count(), 0);
    }
  }
};

QTEST_GUILESS_MAIN(TestNetworkReach)
#include "test_network_reach.moc"
