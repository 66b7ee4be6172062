#include "controller_fixture.h"

// The service's messages behind the service controller: the badge and the one notice.
class TestMessages : public ControllerFixture
{
  Q_OBJECT

private Q_SLOTS:
  void newMessageIsAnnouncedOnceAndTheBadgeClears()
  {
    start();
    QTRY_VERIFY(!_context->common->msgList().isEmpty());
    // The simulator's messages predate this first start: badge yes, announcement no.
    QVERIFY(_context->common->hasNewMessage());
    QVERIFY(ui().notices.isEmpty());

    _context->common->toMessage();
    QVERIFY(!_context->common->hasNewMessage());

    QTest::qWait(5);
    _sim->addMessage(QStringLiteral("Maintenance"), QStringLiteral("Tonight 02:00"));
    _context->common->getMessageList();
    QTRY_VERIFY(_context->common->hasNewMessage());
    QCOMPARE(ui().notices, QStringList{QStringLiteral("Maintenance|Tonight 02:00")});
    _context->common->getMessageList();
    QTest::qWait(200);
    QCOMPARE(ui().notices.size(), 1); // once per newest message
  }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
