/*
 * Turns the controller's two plan lists into two scrolling columns of pressable cards, above a
 * notice and a support button. The constructor lays out the fixed parts once, and _tierColumn
 * hands back the layout each tier's cards go into. From then on plansChanged leads to _rebuild,
 * which has _fill replace the cards of both columns only when the lists differ from those shown.
 * Pressing a card gives its plan to VipLogic and then opens the pay route. Labels carry tone
 * names, and sheetRules supplies the colours for them.
 */
#include "page/vip_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "control/base_url_check.h"
#include "control/vip_logic.h"
#include "l10n/texts.h"
#include "text/backend_i18n.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"

namespace {

// These names tie a label to its colour: setTone puts one on a label, and sheetRules writes the
// rule for it. A new tone needs both.
constexpr char kPlanTitleTone[] = "planTitle";
constexpr char kPlanPriceTone[] = "planPrice";
constexpr char kPlanNoteTone[] = "planNote";
constexpr char kBlackGoldTone[] = "blackGoldTitle"; // the tier headers
constexpr char kGoldTone[] = "goldTitle";
constexpr char kNoticeTone[] = "rechargeNotice";

// A tier's header: its icon and name on the tier's gradient.
class TierHeader : public QWidget
{
public:
  // The text colour only tints the icon here. The title gets its colour through the tone, whose
  // rule in sheetRules must use the same VipStyle member, or icon and name would differ.
  TierHeader(const QString &title, const QString &icon, QColor start, QColor end, QColor text, const char *tone, const VipStyle &style,
             QWidget *parent)
      : QWidget(parent), _start(start), _end(end), _radius(style.headerRadius)
  {
    setFixedHeight(Scale::w(style.headerHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Scale::w(style.headerPadX), 0, Scale::w(style.headerPadX), 0);
    row->setSpacing(Scale::w(style.headerSpacing));
    row->addStretch(1);
    auto *symbol = new QLabel(this);
    const int size = Scale::w(style.headerIconSize);
    symbol->setPixmap(SvgIcon::pixmap(icon, QSize(size, size), text));
    row->addWidget(symbol);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("tierTitle"));
    label->setFont(Scale::font(style.headerFont, QFont::Bold));
    AppSheet::setTone(label, tone);
    row->addWidget(label);
    row->addStretch(1);
  }

protected:
  void paintEvent(QPaintEvent *) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from the top left to the bottom right corner, so the slant follows the header's current
    // size.
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, _start);
    fill.setColorAt(1, _end);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = Scale::w(_radius);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
  }

private:
  QColor _start;
  QColor _end;
  qreal _radius; // design units
};

} // namespace

// Stacks title, price row and an optional note; the ribbon stays outside the layout. Optional
// fields that are missing become empty strings, so a plan with gaps still gives a card. The card
// keeps its own copy of the plan and doesn't depend on the list it came from.
PlanCard::PlanCard(const VipData &plan, const VipStyle &style, QWidget *parent) : CardButton(AppStyle::sectionCard(), parent), _plan(plan)
{
  setObjectName(QStringLiteral("planCard"));
  const QString title = DisplayText::line(BackendI18n::of(plan.title.value_or(QString())));
  const QString price = VipLogic::_formatPrice(plan.priceAccount);
  const QString unitText = DisplayText::line(plan.unit.value_or(QString()));
  // A screen reader gets the card as one phrase: title "1 Month", unit "$" and price "9.99" become
  // "1 Month $9.99".
  setAccessibleName(title + QLatin1Char(' ') + unitText + price);
  setMinimumHeight(Scale::w(style.planHeight));
  auto *content = new QVBoxLayout(this);
  content->setContentsMargins(Scale::margins(style.planPadding));
  content->setSpacing(Scale::w(style.planSpacing));

  auto *titleLabel = new ElidedLabel(this);
  titleLabel->setObjectName(QStringLiteral("planTitle"));
  titleLabel->setText(title);
  titleLabel->setAlignment(Qt::AlignCenter);
  titleLabel->setFont(Scale::font(style.planTitleFont, QFont::DemiBold));
  VipPage::setPlanTone(titleLabel, VipPage::PlanText::title);
  content->addWidget(titleLabel);

  auto *priceRow = new QHBoxLayout();
  priceRow->setSpacing(Scale::w(style.priceSpacing));
  priceRow->addStretch(1);
  // The plan's texts come from the service: never read as markup.
  auto *unit = new QLabel(unitText, this);
  unit->setTextFormat(Qt::PlainText);
  unit->setObjectName(QStringLiteral("planUnit"));
  unit->setFont(Scale::font(style.unitFont, QFont::DemiBold));
  VipPage::setPlanTone(unit, VipPage::PlanText::price);
  priceRow->addWidget(unit, 0, Qt::AlignBottom);
  auto *amount = new QLabel(price, this);
  amount->setObjectName(QStringLiteral("planPrice"));
  amount->setTextFormat(Qt::PlainText);
  amount->setFont(Scale::font(style.priceFont, QFont::Bold));
  VipPage::setPlanTone(amount, VipPage::PlanText::price);
  priceRow->addWidget(amount, 0, Qt::AlignBottom);
  priceRow->addStretch(1);
  content->addLayout(priceRow);

  const QString note = plan.smallDesc.value_or(QString());
  // A missing note and an empty one are alike: no label is made, so the card has no blank line for
  // it.
  if (!note.isEmpty()) {
    auto *noteLabel = new ElidedLabel(this);
    noteLabel->setObjectName(QStringLiteral("planNote"));
    noteLabel->setText(DisplayText::line(BackendI18n::of(note)));
    noteLabel->setAlignment(Qt::AlignCenter);
    noteLabel->setFont(Scale::font(style.noteFont));
    VipPage::setPlanTone(noteLabel, VipPage::PlanText::note);
    content->addWidget(noteLabel);
  }

  const QString discount = plan.discount.value_or(QString());
  if (!discount.isEmpty()) {
    // The ribbon sits in the top right corner, over the card's own rounding.
    _ribbon = new QLabel(DisplayText::bounded(discount, 1, 24), this);
    QLabel *ribbon = _ribbon;
    ribbon->setObjectName(QStringLiteral("planRibbon"));
    ribbon->setTextFormat(Qt::PlainText);
    ribbon->setFont(Scale::font(style.ribbonFont, QFont::Bold));
    // No layout sizes the ribbon, so it takes its own size here. Name and font have to be set
    // before, since the padding comes from the planRibbon rule and counts in that size.
    ribbon->adjustSize();
    // A press on the ribbon goes through to the card beneath it.
    ribbon->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void PlanCard::resizeEvent(QResizeEvent *event)
{
  CardButton::resizeEvent(event);
  // Keeps the ribbon's right edge on the card's: a card 300 wide with a ribbon of 70 puts it at x
  // 230. The pointer is null for a plan without a discount.
  if (_ribbon) _ribbon->move(width() - _ribbon->width(), 0);
}

VipPage::VipPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(VipStyle::standard())
{
  const Texts &s = Texts::current();
  setObjectName(QStringLiteral("vipPage"));
  setAccessibleName(Texts::current().renew()); // the page's title
  AppStyle::fillBackground(this, _style.background);
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(Scale::margins(_style.padding));
  page->setSpacing(Scale::w(_style.spacing));

  auto *tiers = new QHBoxLayout();
  tiers->setSpacing(Scale::w(_style.tierGap));
  // Equal stretch gives both tiers the same share of the width. Each call also sets the layout
  // member passed last, which _rebuild needs.
  tiers->addWidget(_tierColumn(s.svip(), QStringLiteral("icon_premium"), true, _blackGoldPlans), 1);
  tiers->addWidget(_tierColumn(s.vip(), QStringLiteral("icon_stars"), false, _goldPlans), 1);
  page->addLayout(tiers, 1);

  auto *notice = new QWidget(this);
  notice->setObjectName(QStringLiteral("rechargeNotice"));
  notice->setAttribute(Qt::WA_StyledBackground);
  auto *noticeRow = new QHBoxLayout(notice);
  noticeRow->setContentsMargins(Scale::margins(_style.noticePadding));
  noticeRow->setSpacing(Scale::w(_style.noticeSpacing));
  auto *warning = new QLabel(notice);
  const int warningSize = Scale::w(_style.noticeIconSize);
  warning->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_warning"), QSize(warningSize, warningSize), _style.noticeIcon));
  noticeRow->addWidget(warning, 0, Qt::AlignTop);
  auto *noticeText = new QLabel(s.rechargeTipsShort(), notice);
  noticeText->setWordWrap(true);
  noticeText->setFont(Scale::font(_style.noticeFont));
  AppSheet::setTone(noticeText, kNoticeTone);
  noticeRow->addWidget(noticeText, 1);
  page->addWidget(notice);

  auto *contact = new QHBoxLayout();
  contact->setSpacing(Scale::w(_style.contactSpacing));
  contact->addStretch(1);
  auto *contactText = new QLabel(s.contactShort(), this);
  contactText->setFont(Scale::font(_style.contactFont));
  AppSheet::setTone(contactText, AppSheet::Tone::secondary);
  contact->addWidget(contactText);
  auto *support = new QPushButton(s.online(), this);
  support->setObjectName(QStringLiteral("supportButton"));
  support->setAccessibleName(s.online());
  support->setCursor(Qt::PointingHandCursor);
  const int iconSize = Scale::w(_style.supportIconSize);
  support->setIcon(SvgIcon::pixmap(QStringLiteral("icon_kf"), QSize(iconSize, iconSize), AppStyle::onBrand));
  support->setIconSize(QSize(iconSize, iconSize));
  support->setFont(Scale::font(_style.supportFont, QFont::DemiBold));
  contact->addWidget(support);
  contact->addStretch(1);
  page->addLayout(contact);

  connect(support, &QPushButton::clicked, this, [this] {
    // The address is looked up at each press, so the button follows the configuration as it is
    // then.
    const QString address = _app.baseUrlCheck() ? _app.baseUrlCheck()->configData().openAdAddress : QString();
    _app.ui().openUrl(QUrl(address + QStringLiteral("/service")));
  });
  if (VipLogic *vip = _app.vipLogic()) connect(vip, &VipLogic::plansChanged, this, &VipPage::_rebuild);
  // Comes last because it fills the layouts made above. It also shows lists that were there before
  // the page, for which no signal may come.
  _rebuild();
}

// Makes one tier's header and scroll area and returns the widget for the caller to place. plans is
// an output: it is set to the layout inside the scroll area, which _fill later empties and refills
// without touching the header.
QWidget *VipPage::_tierColumn(const QString &title, const QString &icon, bool blackGold, QVBoxLayout *&plans)
{
  auto *column = new QWidget(this);
  column->setObjectName(blackGold ? QStringLiteral("blackGoldColumn") : QStringLiteral("goldColumn"));
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Scale::w(_style.tierSpacing));
  layout->addWidget(blackGold ? new TierHeader(title, icon, _style.blackGoldStart, _style.blackGoldEnd, _style.blackGoldText,
                                               kBlackGoldTone, _style, column)
                              : new TierHeader(title, icon, _style.goldStart, _style.goldEnd, _style.goldText, kGoldTone, _style, column));
  auto *scroll = new QScrollArea(column);
  scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls inside, and the area follows them
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AppSheet::setScroll(scroll, AppSheet::Scroll::slim);
  auto *content = new QWidget(scroll);
  plans = new QVBoxLayout(content);
  // Room for the cards' shadows at the sides.
  plans->setContentsMargins(Scale::margins(_style.plansPadding));
  plans->setSpacing(Scale::w(_style.planGap));
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);
  return column;
}

// Replaces everything in one column. The old items go first, the closing stretch included; then
// comes either the single "no plans" text or a card per plan, in the list's order.
void VipPage::_fill(QVBoxLayout *plans, const QList<VipData> &list)
{
  // takeAt hands over the first item until the layout is empty and it returns null. The item is
  // deleted here and its widget separately, because a layout item doesn't own its widget.
  while (QLayoutItem *item = plans->takeAt(0)) {
    if (QWidget *widget = item->widget()) {
      // Deletion waits for the event loop, so hiding keeps the old card from showing among the new
      // ones until then.
      widget->hide();
      widget->deleteLater(); // may be the card whose press led here
    }
    delete item;
  }
  if (list.isEmpty()) {
    auto *empty = new QLabel(Texts::current().noPlans());
    empty->setObjectName(QStringLiteral("noPlans"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(Scale::font(_style.emptyFont));
    AppSheet::setTone(empty, AppSheet::Tone::secondary);
    plans->addWidget(empty, 1);
    return;
  }
  for (const VipData &plan : list) {
    auto *card = new PlanCard(plan, _style);
    // The plan is captured by value: the list passed to _fill is gone by the time of a press.
    connect(card, &CardButton::clicked, this, [this, plan] {
      // The pick comes before the route, so that it is already made when the pay page opens.
      if (VipLogic *vip = _app.vipLogic()) vip->choosePlan(plan);
      _app.ui().pushRoute(RouteName::pay);
    });
    plans->addWidget(card);
  }
  // Keeps a few cards together at the top instead of spreading them over the column.
  plans->addStretch(1);
}

// Reads both lists anew and leaves the cards alone when nothing changed. _shown starts without a
// value, which is unequal to any pair, so the first call fills the columns even from two empty
// lists and brings up their "no plans" texts. Without a VipLogic both lists count as empty.
void VipPage::_rebuild()
{
  VipLogic *vip = _app.vipLogic();
  const std::pair<QList<VipData>, QList<VipData>> lists{vip ? vip->sVipList() : QList<VipData>(), vip ? vip->vipList() : QList<VipData>()};
  if (_shown == lists) return;
  _shown = lists;
  _fill(_blackGoldPlans, lists.first);
  _fill(_goldPlans, lists.second);
}

void VipPage::setPlanTone(QWidget *label, PlanText text)
{
  switch (text) {
  case PlanText::title:
    AppSheet::setTone(label, kPlanTitleTone);
    break;
  case PlanText::price:
    AppSheet::setTone(label, kPlanPriceTone);
    break;
  case PlanText::note:
    AppSheet::setTone(label, kPlanNoteTone);
    break;
  }
}

// Builds the rules from the same standard style the page uses. Names after # must match the object
// names set above, and each word in capitals needs its entry in the list of values below.
QString VipPage::sheetRules()
{
  using AppSheet::px;
  using AppSheet::toneRule;
  const VipStyle style = VipStyle::standard();
  const AppStyle::ActionButtonStyle action = AppStyle::actionButton();
  // The ribbon shares the card's corner, so its radius comes from the card's style rather than
  // VipStyle. The cast drops any fraction: 12.5 would give "12px".
  const int cardRadius = int(AppStyle::sectionCard().radius);
  return toneRule(kPlanTitleTone, style.title) + toneRule(kPlanPriceTone, style.price) + toneRule(kPlanNoteTone, style.note) +
         toneRule(kBlackGoldTone, style.blackGoldText) + toneRule(kGoldTone, style.goldText) + toneRule(kNoticeTone, style.noticeText) +
         AppSheet::rule(
             QStringLiteral(
                 // The support button, in the brand blue of a page's main action.
                 "QPushButton#supportButton { color: ACTIONTEXT; background: ACTIONFILL; border: none; border-radius: SUPPORTROUND; "
                 "padding: SUPPORTY SUPPORTX; }"
                 "QPushButton#supportButton:hover, QPushButton#supportButton:focus { background: ACTIONHOVER; }"
                 // The discount ribbon in a card's corner, the notice.
                 "QLabel#planRibbon { color: RIBBONTEXT; background: RIBBONFILL; border-top-right-radius: RIBBONROUND; "
                 "border-bottom-left-radius: RIBBONROUND; padding: RIBBONY RIBBONX; }"
                 "#rechargeNotice { background: NOTICEFILL; border-radius: NOTICEROUND; }"),
             {{"ACTIONTEXT", AppStyle::css(action.text)},
              {"ACTIONFILL", AppStyle::css(action.fill)},
              {"ACTIONHOVER", AppStyle::css(action.hoverFill)},
              {"SUPPORTROUND", px(style.supportRadius)},
              {"SUPPORTY", px(style.supportPadY)},
              {"SUPPORTX", px(style.supportPadX)},
              {"RIBBONTEXT", AppStyle::css(style.ribbonText)},
              {"RIBBONFILL", AppStyle::css(style.ribbon)},
              {"RIBBONROUND", QString::number(cardRadius) + QStringLiteral("px")},
              {"RIBBONY", px(style.ribbonPadY)},
              {"RIBBONX", px(style.ribbonPadX)},
              {"NOTICEFILL", AppStyle::css(style.noticeFill)},
              {"NOTICEROUND", px(style.noticeRadius)}});
}
