#pragma once

#include <QList>
#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/vip_data.h"

class Profile;
class HttpApi;
class UiHost;

// The membership plans of the service in two tiers, the plan the user picked, and the
// payment order that the user completes in the browser.
class VipLogic : public QObject
{
  Q_OBJECT
public:
  // The plans are kept in global's record (the last list loaded shows at the next start).
  // Nothing is asked of the service until startLoading().
  VipLogic(HttpApi &api, UiHost &ui, Profile &global, QObject *parent = nullptr);

  // Loads the price list.
  void startLoading();

  const QList<VipData> &vipList() const;  // Gold VIP
  const QList<VipData> &sVipList() const; // Black Gold (level 3)
  void setVipList(const QList<VipData> &list);
  void setSVipList(const QList<VipData> &list);
  const std::optional<VipData> &selectedPlan() const { return _selectedPlan; }

  // Loads the price list; returns at once. Failures keep the cached plans.
  void getPriceList();
  // The user picked a plan: remember it and show the pay page.
  void toPay(const VipData &plan);
  // Creates an order ("alipay" or "wxpay") and opens its payment page in the browser.
  void pay(const QString &payType);

  // 20 -> "20", 19.9 -> "19.90", absent -> "".
  static QString _formatPrice(std::optional<double> price);

Q_SIGNALS:
  void changed();
  // An order's payment page went to the browser: the membership may change once it is paid.
  void paymentPageOpened();

private:
  QCoro::Task<> _getPriceList();
  QCoro::Task<> _pay(QString payType);

  HttpApi &_api;
  UiHost &_ui;
  Profile &_global;
  std::optional<VipData> _selectedPlan;
};
