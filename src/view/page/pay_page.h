#pragma once

#include <QWidget>

#include "page/pay_style.h"

class FilledButton;
class GradientAppBar;
class PageContext;
class QLabel;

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
