#pragma once

#include <QWidget>

#include <optional>
#include <utility>

#include "model/vip_data.h"
#include "page/vip_style.h"
#include "ui/kit/card_button.h"

class PageContext;
class QLabel;
class QVBoxLayout;

// One plan of the plans page: the discount ribbon, the translated title, the price and the
// translated per-day note. Pressing it picks the plan.
class PlanCard : public CardButton
{
  Q_OBJECT
public:
  PlanCard(const VipData &plan, const VipStyle &style, QWidget *parent = nullptr);

  const VipData &plan() const { return _plan; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  VipData _plan;
  QLabel *_ribbon = nullptr;
};

// "/vip": the Black Gold plans at the left and the Gold VIP plans at the right, each column
// under its header and scrolling on its own; the notice and the support row below.
class VipPage : public QWidget
{
  Q_OBJECT
public:
  explicit VipPage(PageContext &app, QWidget *parent = nullptr);

  // A plan's texts, in the colours of this page's rules; the pay page's plan takes them too.
  enum class PlanText { title, price, note };
  static void setPlanTone(QWidget *label, PlanText text);
  // Its rules in the application's sheet: the plans' and the tier headers' texts, the support
  // button, the discount ribbon and the notice.
  static QString sheetRules();

private:
  QWidget *_tierColumn(const QString &title, const QString &icon, bool blackGold, QVBoxLayout *&plans);
  void _fill(QVBoxLayout *plans, const QList<VipData> &list);
  void _rebuild();

  PageContext &_app;
  VipStyle _style;
  QVBoxLayout *_blackGoldPlans = nullptr;
  QVBoxLayout *_goldPlans = nullptr;
  // What the columns show: the controller also notifies for a pick and once per reply before
  // its lists change, and those leave the cards as they are.
  std::optional<std::pair<QList<VipData>, QList<VipData>>> _shown;
};
