/*
 * Shows the chosen plan above two payment buttons and the purchase notes, and runs the order
 * behind a button press. The constructor builds the plan's labels empty; _rebuild fills them once
 * at the end and again on each planChosen signal. A press starts pay, a static coroutine that
 * works on the host and the plans controller alone, so it needs nothing from the page while it
 * waits for the order.
 */
#include "page/pay_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/vip_logic.h"
#include "l10n/texts.h"
#include "page/vip_page.h"
#include "text/backend_i18n.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

QLabel *textLabel(const QString &text, double size, int weight, QWidget *parent)
{
  auto *label = new QLabel(text, parent);
  // QLabel's default format would guess, and show a text that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText); // the plan's texts come from the service
  label->setFont(Scale::font(size, weight));
  return label;
}

// A text of the plan, in the plans page's colours.
QLabel *planLabel(const QString &text, double size, VipPage::PlanText part, int weight, QWidget *parent)
{
  QLabel *label = textLabel(text, size, weight, parent);
  VipPage::setPlanTone(label, part);
  return label;
}

} // namespace

PayPage::PayPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(PayStyle::standard())
{
  const Texts &s = Texts::current();
  setObjectName(QStringLiteral("payPage"));
  AppStyle::fillBackground(this, AppStyle::pageBackground);
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _appBar = new GradientAppBar(s.pay(), nullptr, this);
  page->addWidget(_appBar);
  auto *scroll = new ScrollColumn(_style.columnWidth, this);
  page->addWidget(scroll, 1);
  QVBoxLayout *column = scroll->column();

  // Cards and buttons are made without a parent; the column's layout gives them one when they are
  // added.
  auto *plan = new SectionCard(AppStyle::sectionCard());
  plan->setObjectName(QStringLiteral("selectedPlanCard"));
  auto *planRows = new QVBoxLayout(plan);
  planRows->setContentsMargins(Scale::margins(_style.cardPadding));
  planRows->setSpacing(Scale::w(_style.planSpacing));
  _title = planLabel(QString(), _style.titleFont, VipPage::PlanText::title, QFont::Bold, plan);
  _title->setObjectName(QStringLiteral("planTitle"));
  planRows->addWidget(_title);
  auto *priceRow = new QHBoxLayout();
  priceRow->setSpacing(Scale::w(_style.priceSpacing));
  _unit = planLabel(QString(), _style.unitFont, VipPage::PlanText::price, QFont::DemiBold, plan);
  _price = planLabel(QString(), _style.priceFont, VipPage::PlanText::price, QFont::Bold, plan);
  _price->setObjectName(QStringLiteral("planPrice"));
  // Both labels sit on the row's bottom edge, so the smaller unit stands at the foot of the large
  // amount, and the stretch after them keeps the pair at the left.
  priceRow->addWidget(_unit, 0, Qt::AlignBottom);
  priceRow->addWidget(_price, 0, Qt::AlignBottom);
  priceRow->addStretch(1);
  planRows->addLayout(priceRow);
  _note = planLabel(QString(), _style.noteFont, VipPage::PlanText::note, QFont::Normal, plan);
  _note->setObjectName(QStringLiteral("planNote"));
  _note->setWordWrap(true);
  planRows->addWidget(_note);
  column->addWidget(plan);

  _alipay = new FilledButton(s.alipay(), PayStyle::alipayButton());
  _alipay->setObjectName(QStringLiteral("alipayButton"));
  _alipay->setDecorations(QStringLiteral("icon_pay_a"), true);
  _wechatPay = new FilledButton(s.wxpay(), PayStyle::wechatPayButton());
  _wechatPay->setObjectName(QStringLiteral("wechatPayButton"));
  _wechatPay->setDecorations(QStringLiteral("icon_pay_w"), true);
  column->addWidget(_alipay);
  column->addWidget(_wechatPay);

  auto *notes = new SectionCard(AppStyle::sectionCard());
  notes->setObjectName(QStringLiteral("buyTipsCard"));
  auto *noteRows = new QVBoxLayout(notes);
  noteRows->setContentsMargins(Scale::margins(_style.cardPadding));
  noteRows->setSpacing(Scale::w(_style.notesSpacing));
  noteRows->addWidget(planLabel(s.buyTips(), _style.notesTitleFont, VipPage::PlanText::title, QFont::Bold, notes));
  // One label for each line of the text. Empty parts are kept: "a\n\nb" gives three labels, the
  // middle one blank.
  for (const QString &line : s.payBuyDesc().split(QLatin1Char('\n'))) {
    QLabel *paragraph = textLabel(line, _style.notesFont, QFont::Normal, notes);
    AppSheet::setTone(paragraph, AppSheet::Tone::secondary);
    paragraph->setWordWrap(true);
    noteRows->addWidget(paragraph);
  }
  column->addWidget(notes);
  column->addStretch(1);

  // No guard against a second press: each press makes its own order.
  connect(_alipay, &QAbstractButton::clicked, this, [this] {
    // The controller is looked up at the press, not kept from construction; when there is none,
    // the press does nothing.
    if (VipLogic *vip = _app.vipLogic()) runDetached(lcUi, "creating a payment order", pay(_app.ui(), *vip, QStringLiteral("alipay")));
  });
  connect(_wechatPay, &QAbstractButton::clicked, this, [this] {
    if (VipLogic *vip = _app.vipLogic()) runDetached(lcUi, "creating a payment order", pay(_app.ui(), *vip, QStringLiteral("wxpay")));
  });
  // The page is the connection's receiver, so the link ends with whichever of the two objects goes
  // first.
  if (VipLogic *vip = _app.vipLogic()) connect(vip, &VipLogic::planChosen, this, &PayPage::_rebuild);
  // A plan may have been chosen before the page existed, and no signal would report that one.
  _rebuild();
}

// Rewrites all four plan labels from the current choice, so nothing of an earlier plan stays
// behind. No controller and no chosen plan are treated alike: the title falls back to a general
// heading and the other labels are hidden.
void PayPage::_rebuild()
{
  const VipLogic *vip = _app.vipLogic();
  const std::optional<VipData> plan = vip ? vip->selectedPlan() : std::nullopt;
  const QString title = plan ? DisplayText::line(BackendI18n::of(plan->title.value_or(QString()))) : QString();
  // The fallback also covers a plan whose own title is missing or comes out empty.
  _title->setText(title.isEmpty() ? Texts::current().buyTips() : title);
  _unit->setText(plan ? DisplayText::line(plan->unit.value_or(QString())) : QString());
  _price->setText(plan ? VipLogic::_formatPrice(plan->priceAccount) : QString());
  // Unit and price follow the plan's presence, not their texts: a plan without a unit still shows
  // its price.
  _unit->setVisible(plan.has_value());
  _price->setVisible(plan.has_value());
  // The note as the service wrote it: only the plan cards translate it.
  const QString note = plan ? DisplayText::bounded(plan->smallDesc.value_or(QString()), 3, 300) : QString();
  _note->setText(note);
  // Hidden when empty, so that the layout keeps no row or spacing for it.
  _note->setVisible(!note.isEmpty());
}

// payType is taken by value because the coroutine outlives the call that starts it. The two
// references are not kept alive by it, which is why the controller is watched below.
QCoro::Task<> PayPage::pay(UiHost &ui, VipLogic &vip, QString payType)
{
  // Taken before the wait: it turns null if the controller is destroyed meanwhile, which the plain
  // reference could not tell.
  QPointer<VipLogic> alive(&vip);
  // A QCoro task runs at once up to its first wait, so the indicator appears with the press.
  ui.showLoading();
  const VipLogic::Order order = co_await vip.createOrder(std::move(payType));
  // With the controller gone, the coroutine ends here without using the host again.
  if (!alive) co_return;
  // Placed before the switch so that all three outcomes take the indicator down.
  ui.dismissLoading();
  const Texts &s = Texts::current();
  switch (order.kind) {
  case VipLogic::Order::Kind::failed:
    co_return;
  case VipLogic::Order::Kind::noPaymentPage:
    // Started on its own instead of awaited, so the coroutine ends without waiting for the dialog
    // to be closed.
    runDetached(lcUi, "the payment failure", ui.alert(UiHost::Alert{s.tips(), s.payNoAddress(), s.okGood(), QString(), true}));
    co_return;
  case VipLogic::Order::Kind::created:
    break;
  }
  // The dialog's answer changes nothing; the browser opens at once.
  runDetached(lcUi, "the payment notice", ui.alert(UiHost::Alert{s.tips(), s.payBrowserTips(), s.okGood(), QString(), true}));
  ui.openUrl(order.paymentPage);
}
