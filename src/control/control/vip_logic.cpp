#include "control/vip_logic.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <cmath>

#include <nlohmann/json.hpp>

#include "common/detached_task.h"
#include "common/log_text.h"
#include "data/http_api.h"
#include "data/service_api.h"
#include "model/order_create_resp.h"
#include "model/vip_resp.h"
#include "state/profile.h"
#include "text/web_address.h"

Q_LOGGING_CATEGORY(lcVip, "velka.vip", QtInfoMsg)

VipLogic::VipLogic(HttpApi &api, ProfileSection<PlanCache> plans, QObject *parent) : QObject(parent), _api(api), _plans(plans) {}

void VipLogic::startLoading()
{
  getPriceList();
}

const QList<VipData> &VipLogic::vipList() const
{
  return _plans->vipList;
}

const QList<VipData> &VipLogic::sVipList() const
{
  return _plans->sVipList;
}

void VipLogic::setVipList(const QList<VipData> &list)
{
  _plans.edit().vipList = list;
  _plans.save();
  Q_EMIT plansChanged();
}

void VipLogic::setSVipList(const QList<VipData> &list)
{
  _plans.edit().sVipList = list;
  _plans.save();
  Q_EMIT plansChanged();
}

void VipLogic::getPriceList()
{
  runDetached(lcVip, "loading the price list", _getPriceList());
}

QCoro::Task<> VipLogic::_getPriceList()
{
  QPointer<VipLogic> self(this);
  try {
    const VipResp resp = co_await ServiceApi::plans(_api);
    if (!self) co_return;
    Q_EMIT plansChanged();
    if (!resp.list) co_return;
    QList<VipData> gold;
    QList<VipData> black;
    for (const VipData &plan : *resp.list)
      (plan.level == 3 ? black : gold).append(plan);
    setVipList(gold);
    setSVipList(black);
  } catch (const std::exception &e) {
    qCDebug(lcVip) << "price list not loaded:" << e.what();
  }
}

void VipLogic::choosePlan(const VipData &plan)
{
  _selectedPlan = plan;
  Q_EMIT planChosen();
}

QCoro::Task<VipLogic::Order> VipLogic::createOrder(QString payType)
{
  QPointer<VipLogic> self(this);
  try {
    const std::optional<qint64> priceId = _selectedPlan ? _selectedPlan->id : std::nullopt;
    const OrderCreateResp order = co_await ServiceApi::createOrder(_api, std::move(payType), _plans.whole().account.userInfo.id, priceId);
    if (!self) co_return Order{};
    // The payment address comes from the service: only a web page is handed to the browser.
    const QUrl url(order.payUrl.value_or(QString()));
    if (!WebAddress::isWeb(url)) {
      // Nothing to finish in the browser: the user is told so, not sent to look for a page.
      qCWarning(lcVip).noquote() << "the order has no web payment address:" << LogText::bounded(url.toString());
      co_return Order{Order::Kind::noPaymentPage, {}};
    }
    Q_EMIT paymentPageOpened();
    co_return Order{Order::Kind::created, url};
  } catch (const std::exception &e) {
    qCInfo(lcVip) << "order failed:" << e.what();
    co_return Order{};
  }
}

QString VipLogic::_formatPrice(std::optional<double> price)
{
  if (!price) return {};
  // The service's number as it came: infinity, NaN or a price no plan has (and whose cast to
  // an integer would be undefined) is shown as a dash.
  constexpr double kHighestPrice = 1e9;
  if (!std::isfinite(*price) || *price < 0 || *price > kHighestPrice) {
    qCWarning(lcVip) << "a plan's price is not a price; shown as \"-\":" << *price;
    return QStringLiteral("-");
  }
  if (std::trunc(*price) == *price) return QString::number(qint64(*price));
  return QString::number(*price, 'f', 2);
}
