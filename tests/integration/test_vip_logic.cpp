#include "controller_fixture.h"

// The plans controller: the two tiers and the payment order.
class TestVipLogic : public ControllerFixture
{
  Q_OBJECT

private Q_SLOTS:
  void plansSplitIntoTwoTiersAndPay()
  {
    start();
    QTRY_VERIFY(!_context->vip->sVipList().isEmpty());
    for (const auto &plan : _context->vip->sVipList())
      QCOMPARE(plan.level, std::optional<qint64>(3));
    for (const auto &plan : _context->vip->vipList())
      QVERIFY(plan.level != std::optional<qint64>(3));
    QCOMPARE(Profile::data().plans.sVipList, _context->vip->sVipList());

    pay(QStringLiteral("alipay")); // nothing picked yet: no price id
    QTRY_COMPARE(ui().loadingDismissed, 1);
    QCOMPARE(keysOf(lastBody(QStringLiteral("/v2/order/create/epay"))),
             QStringList({"payFrom", "payType", "userId", "returnUrl", "priceId", "device"}));
    QVERIFY(lastBody(QStringLiteral("/v2/order/create/epay"))["priceId"].is_null());

    choosePlan(_context->vip->vipList().first());
    QCOMPARE(ui().routes.last(), QStringLiteral("push /pay"));
    pay(QStringLiteral("wxpay"));
    QTRY_COMPARE(ui().openedUrls.size(), 1);
    const Json order = lastBody(QStringLiteral("/v2/order/create/epay"));
    QCOMPARE(order["payType"], Json("wxpay"));
    QCOMPARE(order["device"], Json("mobile"));
    QCOMPARE(order["payFrom"], Json(""));
    QCOMPARE(order["priceId"], Json(*_context->vip->vipList().first().id));
    QVERIFY(ui().openedUrls.last().toString().startsWith(_sim->pagesUrl() + QStringLiteral("/pay/")));
    QCOMPARE(ui().alerts.last().content, Texts::current().payBrowserTips());
  }

  // An order whose payment address is missing or not a web page: an error the user reads, and
  // no browser and no "finish payment in the browser".
  void anOrderWithoutAPaymentPageIsAnError_data()
  {
    QTest::addColumn<QString>("payUrl");
    QTest::newRow("none") << QString();
    QTest::newRow("not a web page") << QStringLiteral("file:///etc/passwd");
  }

  void anOrderWithoutAPaymentPageIsAnError()
  {
    QFETCH(QString, payUrl);
    start();
    QTRY_VERIFY(!_context->vip->vipList().isEmpty());
    ServiceSimulator::Fault reply;
    reply.kind = ServiceSimulator::Fault::Body;
    reply.msg = QStringLiteral(R"({"code":0,"msg":"","data":{"orderId":"o-1","payUrl":"%1"}})").arg(payUrl);
    _sim->setFault(QStringLiteral("/v2/order/create/epay"), reply);
    choosePlan(_context->vip->vipList().first());
    pay(QStringLiteral("alipay"));
    QTRY_COMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.last().content, Texts::current().payNoAddress());
    QCOMPARE(ui().openedUrls.size(), 0);
    QCOMPARE(ui().loadingDismissed, 1);
  }

  void priceText()
  {
    QCOMPARE(VipLogic::_formatPrice(20.0), QStringLiteral("20"));
    QCOMPARE(VipLogic::_formatPrice(19.9), QStringLiteral("19.90"));
    QCOMPARE(VipLogic::_formatPrice(0.5), QStringLiteral("0.50"));
    QCOMPARE(VipLogic::_formatPrice(std::nullopt), QString());
    // Whole amounts get no decimals and no exponent. 1e9 is still a price, while 1e10 below gives
    // the dash.
    QCOMPARE(VipLogic::_formatPrice(1e9), QStringLiteral("1000000000"));
    // Not a price: a dash, never what an out-of-range cast makes of it.
    for (double wrong : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 1e300, 1e10, -5.0})
      QCOMPARE(VipLogic::_formatPrice(wrong), QStringLiteral("-"));
  }
};

QTEST_GUILESS_MAIN(TestVipLogic)
#include "test_vip_logic.moc"
