#include <QtTest>

#include <stdexcept>

#include "common/detached_task.h"
#include "common/precise_sleep.h"
#include "log_capture.h"

Q_LOGGING_CATEGORY(lcTestDetached, "velka.test.detached", QtInfoMsg)

namespace {

// Fails after a pause or at once, as work started from a click or a timer does.
QCoro::Task<> failing(int pauseMs, int *reached)
{
  if (pauseMs >= 0) co_await preciseSleep(std::chrono::milliseconds(pauseMs));
  ++*reached;
  throw std::runtime_error("the service said no");
}

QCoro::Task<int> succeeding(int *reached)
{
  co_await preciseSleep(std::chrono::milliseconds(5));
  ++*reached;
  co_return 42;
}

} // namespace

// Work that nobody awaits: a failure is logged with what was being done, never lost.
class TestDetachedTask : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void failureIsLoggedWithWhatWasBeingDone_data()
  {
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("fails at once") << -1;
    QTest::newRow("fails after a pause") << 20;
  }

  void failureIsLoggedWithWhatWasBeingDone()
  {
    QFETCH(int, pauseMs);
    LogCapture log("velka.test.detached");
    int reached = 0;
    runDetached(lcTestDetached, "loading the groups", failing(pauseMs, &reached));
    QTRY_COMPARE(reached, 1);
    QTRY_COMPARE(log.lines(), QStringList{QStringLiteral("loading the groups failed: the service said no")});
  }

  void successLogsNothing()
  {
    LogCapture log("velka.test.detached");
    int reached = 0;
    runDetached(lcTestDetached, "counting", succeeding(&reached));
    QTRY_COMPARE(reached, 1);
    QTest::qWait(10);
    QVERIFY(log.lines().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "test_detached_task.moc"
