#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "page/pay_style.h"

class FilledButton;
class GradientAppBar;
class PageContext;
class QLabel;
class UiHost;
class VipLogic;

// "/pay": the chosen plan, the two payment buttons and the purchase notes. The order is made
// by the plans controller, which opens its payment page in the browser.
class PayPage : public QWidget
{
  Q_OBJECT
public:
  explicit PayPage(PageContext &app, QWidget *parent = nullptr);

  GradientAppBar *appBar() const { return _appBar; }
  FilledButton *alipayButton() const { return _alipay; }
  FilledButton *wechatPayButton() const { return _wechatPay; }

  // An order of the chosen plan ("alipay" or "wxpay"): the loading indicator while it is made,
  // then its payment page in the browser with a notice to finish there, or the error that it
  // has none. A failed request shows nothing more. No guard against a second press: each press
  // makes its own order.
  static QCoro::Task<> pay(UiHost &ui, VipLogic &vip, QString payType);

private:
  void _rebuild();

  PageContext &_app;
  PayStyle _style;
  GradientAppBar *_appBar;
  QLabel *_title = nullptr;
  QLabel *_unit = nullptr;
  QLabel *_price = nullptr;
  QLabel *_note = nullptr;
  FilledButton *_alipay = nullptr;
  FilledButton *_wechatPay = nullptr;
};
