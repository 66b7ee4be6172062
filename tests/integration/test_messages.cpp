#include "controller_fixture.h"

// The service's messages behind the service controller: the badge and the one notice.
class TestMessages : public ControllerFixture
{
  Q_OBJECT

private Q_SLOTS:
  void newMessageIsAnnouncedOnceAndTheBadgeClears()
  {
    start();
    QTRY_VERIFY(!_context->messages->msgList().isEmpty());
    // The simulator's messages predate this first start: badge yes, announcement no.
    QVERIFY(_context->messages->hasNewMessage());
    QVERIFY(ui().notices.isEmpty());

    _context->messages->toMessage();
    QVERIFY(!_context->messages->hasNewMessage());

    QTest::qWait(5);
    _sim->addMessage(QStringLiteral("Maintenance"), QStringLiteral("Tonight 02:00"));
    _context->messages->getMessageList();
    QTRY_VERIFY(_context->messages->hasNewMessage());
    QCOMPARE(ui().notices, QStringList{QStringLiteral("Maintenance|Tonight 02:00")});
    _context->messages->getMessageList();
    QTest::qWait(200);
    QCOMPARE(ui().notices.size(), 1); // once per newest message
  }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
