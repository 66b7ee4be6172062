#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/vip_data.h"
#include "state/profile.h"

class HttpApi;

// The membership plans of the service in two tiers, the plan the user picked, and the
// payment order that the user completes in the browser.
class VipLogic : public QObject
{
  Q_OBJECT
public:
  // The plans are kept in global's record (the last list loaded shows at the next start).
  // Nothing is asked of the service until startLoading().
  VipLogic(HttpApi &api, ProfileSection<PlanCache> plans, QObject *parent = nullptr);

  // Loads the price list.
  void startLoading();

  const QList<VipData> &vipList() const;  // Gold VIP
  const QList<VipData> &sVipList() const; // Black Gold (level 3)
  void setVipList(const QList<VipData> &list);
  void setSVipList(const QList<VipData> &list);
  const std::optional<VipData> &selectedPlan() const { return _selectedPlan; }

  // Loads the price list; returns at once. Failures keep the cached plans.
  void getPriceList();
  // The user picked a plan: the pay page shows it and orders it.
  void choosePlan(const VipData &plan);
  // An order ("alipay" or "wxpay") of the chosen plan, to be paid on its page in the browser.
  struct Order
  {
    // failed: the request failed (logged); noPaymentPage: the order has no web address to pay at.
    enum class Kind { failed, noPaymentPage, created } kind = Kind::failed;
    QUrl paymentPage; // created: an http(s) page
  };
  QCoro::Task<Order> createOrder(QString payType);

  // 20 -> "20", 19.9 -> "19.90", absent -> "".
  static QString _formatPrice(std::optional<double> price);

Q_SIGNALS:
  // The plan lists changed, or an answer about them came.
  void plansChanged();
  // selectedPlan() changed.
  void planChosen();
  // An order's payment page is on its way to the browser: the membership may change once it is paid.
  void paymentPageOpened();

private:
  QCoro::Task<> _getPriceList();

  HttpApi &_api;
  ProfileSection<PlanCache> _plans;
  std::optional<VipData> _selectedPlan;
};
