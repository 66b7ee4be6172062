#include "ui/kit/app_sheet.h"

#include <QColor>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/overlay/notice_look.h"

namespace {

using AppSheet::Card;
using AppSheet::Scroll;
using AppSheet::TextAction;
using AppSheet::Tone;

const char *name(Tone tone)
{
  switch (tone) {
  case Tone::primary:
    return "primary";
  case Tone::secondary:
    return "secondary";
  case Tone::brand:
    return "brand";
  case Tone::onBrand:
    return "onBrand";
  case Tone::messageTitle:
    return "messageTitle";
  case Tone::messageBody:
    return "messageBody";
  case Tone::topBarTitle:
    return "topBarTitle";
  case Tone::appBarTitle:
    return "appBarTitle";
  case Tone::menuName:
    return "menuName";
  case Tone::menuId:
    return "menuId";
  case Tone::homeBar:
    return "homeBar";
  case Tone::locations:
    return "locations";
  case Tone::logHint:
    return "logHint";
  case Tone::accountText:
    return "accountText";
  case Tone::accountSecondary:
    return "accountSecondary";
  case Tone::planTitle:
    return "planTitle";
  case Tone::planPrice:
    return "planPrice";
  case Tone::planNote:
    return "planNote";
  case Tone::blackGoldTitle:
    return "blackGoldTitle";
  case Tone::goldTitle:
    return "goldTitle";
  case Tone::rechargeNotice:
    return "rechargeNotice";
  case Tone::switchTitle:
    return "switchTitle";
  case Tone::switchDetail:
    return "switchDetail";
  }
  return "";
}

const char *name(TextAction action)
{
  switch (action) {
  case TextAction::link:
    return "link";
  case TextAction::signOut:
    return "signOut";
  case TextAction::remove:
    return "remove";
  }
  return "";
}

const char *name(Scroll scroll)
{
  return scroll == Scroll::slim ? "slim" : "clear";
}

const char *name(Card card)
{
  return card == Card::sheet ? "sheet" : "dialog";
}

QString px(double designUnits)
{
  return QString::number(Scale::w(designUnits)) + QStringLiteral("px");
}

// Fills the placeholders of a rule: each word in capitals by its value, in one pass, so that a
// value never has a placeholder filled inside it.
QString rule(const QString &text, std::initializer_list<std::pair<const char *, QString>> values)
{
  static const QRegularExpression placeholder(QStringLiteral("\\b[A-Z][A-Z]+\\b"));
  QString filled;
  qsizetype done = 0;
  for (const QRegularExpressionMatch &match : placeholder.globalMatch(text)) {
    const auto found =
        std::find_if(values.begin(), values.end(), [&match](const auto &value) { return match.captured() == QLatin1String(value.first); });
    Q_ASSERT_X(found != values.end(), "AppSheet", "a placeholder without a value");
    if (found == values.end()) continue;
    filled += QStringView(text).mid(done, match.capturedStart() - done);
    filled += found->second;
    done = match.capturedEnd();
  }
  filled += QStringView(text).mid(done);
  return filled;
}

QString tones()
{
  using namespace AppStyle;
  const AccountStyle account = AppStyle::account();
  const VipStyle vip = AppStyle::vip();
  const std::pair<Tone, QColor> colours[] = {
      {Tone::primary, textPrimary},
      {Tone::secondary, textSecondary},
      {Tone::brand, brandStart},
      {Tone::onBrand, onBrand},
      {Tone::messageTitle, messageTitle},
      {Tone::messageBody, messageBody},
      {Tone::topBarTitle, topBar().text},
      {Tone::appBarTitle, appBar().text},
      {Tone::menuName, userCard().name},
      {Tone::menuId, userCard().id},
      {Tone::homeBar, home().barText},
      {Tone::locations, AppStyle::locations().text},
      {Tone::logHint, logView().hint},
      {Tone::accountText, account.text},
      {Tone::accountSecondary, account.secondaryText},
      {Tone::planTitle, vip.title},
      {Tone::planPrice, vip.price},
      {Tone::planNote, vip.note},
      {Tone::blackGoldTitle, vip.blackGoldText},
      {Tone::goldTitle, vip.goldText},
      {Tone::rechargeNotice, vip.noticeText},
      {Tone::switchTitle, switchRow().title},
      {Tone::switchDetail, switchRow().detail},
  };
  QString sheet;
  for (const auto &[tone, colour] : colours)
    sheet += QStringLiteral("*[tone=\"%1\"] { color: %2; }").arg(QLatin1String(name(tone)), css(colour));
  return sheet;
}

QString textActions()
{
  const AppStyle::AccountStyle account = AppStyle::account();
  const std::pair<TextAction, QColor> colours[] = {
      {TextAction::link, account.link}, {TextAction::signOut, account.signOut}, {TextAction::remove, account.remove}};
  QString sheet;
  for (const auto &[action, colour] : colours) {
    QColor wash = colour;
    wash.setAlpha(24);
    sheet += rule(QStringLiteral("QPushButton[textAction=\"NAME\"] { color: COLOUR; border: none; border-radius: 6px; padding: 4px 8px; "
                                 "background: transparent; }"
                                 "QPushButton[textAction=\"NAME\"]:hover, QPushButton[textAction=\"NAME\"]:focus { background: WASH; }"),
                  {{"NAME", QLatin1String(name(action))}, {"COLOUR", AppStyle::css(colour)}, {"WASH", AppStyle::css(wash)}});
  }
  return sheet;
}

QString scrollAreas()
{
  const QColor handle(0, 0, 0, qRound(0.18 * 255));
  const QColor handleHover(0, 0, 0, qRound(0.32 * 255));
  return rule(
      QStringLiteral("QScrollArea[scroll], QScrollArea[scroll] > QWidget > QWidget { background: transparent; }"
                     "SLIM QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                     "SLIM QScrollBar::handle:vertical { background: HANDLE; border-radius: 2px; min-height: 24px; }"
                     "SLIM QScrollBar::handle:vertical:hover { background: HOVER; }"
                     "SLIM QScrollBar::add-line:vertical, SLIM QScrollBar::sub-line:vertical { height: 0; }"
                     "SLIM QScrollBar::add-page:vertical, SLIM QScrollBar::sub-page:vertical { background: transparent; }"),
      {{"SLIM", QStringLiteral("QScrollArea[scroll=\"slim\"]")}, {"HANDLE", AppStyle::css(handle)}, {"HOVER", AppStyle::css(handleHover)}});
}

QString dialogs()
{
  const AppStyle::DialogStyle style = AppStyle::modalDialog();
  const AppStyle::ReportStyle report = AppStyle::report();
  const std::initializer_list<std::pair<const char *, QString>> values{
      {"RADIUS", px(style.radius)},
      {"SMALL", px(style.smallRadius)},
      {"PAD", px(10)},
      {"WIDE", px(22)},
      {"ROW", px(18)},
      {"CHIPROUND", px(report.chipRadius)},
      {"CHIPY", px(report.chipPadY)},
      {"CHIPX", px(report.chipPadX)},
      {"PRIMARY", AppStyle::css(style.title)},
      {"SECONDARY", AppStyle::css(style.content)},
      {"ONACCENT", AppStyle::css(style.onAccent)},
      {"ACCENT", AppStyle::css(style.accent)},
      {"FIELD", AppStyle::css(style.fieldBorder)},
      {"HOVER", AppStyle::css(style.accentHover)},
      {"WASH", AppStyle::css(style.accentWash)},
      {"DIVIDER", AppStyle::css(style.rowDivider)},
      {"ROWTINT", AppStyle::css(style.rowHover)},
      {"CARD", AppStyle::css(style.card)},
      {"DIALOG", QStringLiteral("#dialogCard[card=\"dialog\"]")},
      {"SHEET", QStringLiteral("#dialogCard[card=\"sheet\"]")},
  };
  return rule(QStringLiteral(
                  // A dialog: a white card, its fields and buttons in the accent colour, OK filled.
                  "DIALOG { background: CARD; border-radius: RADIUS; }"
                  "DIALOG #dialogTitle { color: PRIMARY; }"
                  "DIALOG #dialogContent { color: SECONDARY; }"
                  "DIALOG QLineEdit { border: 1px solid FIELD; border-radius: SMALL; padding: PAD; color: PRIMARY; background: CARD; }"
                  "DIALOG QLineEdit:focus { border-color: ACCENT; }"
                  "DIALOG QPushButton { border: none; border-radius: SMALL; padding: PAD WIDE; color: ACCENT; background: transparent; }"
                  "DIALOG QPushButton:hover, DIALOG QPushButton:focus { background: WASH; }"
                  "DIALOG QPushButton#okButton { color: ONACCENT; background: ACCENT; }"
                  "DIALOG QPushButton#okButton:hover, DIALOG QPushButton#okButton:focus { background: HOVER; }"
                  // The report dialog's issue chips and its text box.
                  "DIALOG QPushButton#issueChip { color: PRIMARY; background: CARD; border: 1px solid FIELD; border-radius: CHIPROUND; "
                  "padding: CHIPY CHIPX; }"
                  "DIALOG QPushButton#issueChip:hover, DIALOG QPushButton#issueChip:focus { border-color: ACCENT; }"
                  "DIALOG QPushButton#issueChip:checked { color: ONACCENT; background: ACCENT; border-color: ACCENT; }"
                  "DIALOG QPlainTextEdit { border: 1px solid FIELD; border-radius: SMALL; color: PRIMARY; background: CARD; }"
                  "DIALOG QPlainTextEdit:focus { border-color: ACCENT; }"
                  // An action sheet: a white group of rows, and the cancel row apart.
                  "SHEET { background: transparent; }"
                  "SHEET #sheetGroup { background: CARD; border-radius: RADIUS; }"
                  "SHEET #sheetTitle { color: SECONDARY; padding: ROW; }"
                  "SHEET QPushButton { border: none; border-top: 1px solid DIVIDER; padding: ROW; color: ACCENT; background: CARD; }"
                  "SHEET QPushButton:hover, SHEET QPushButton:focus { background: ROWTINT; }"
                  "SHEET QPushButton#sheetCancel { border: none; border-radius: RADIUS; font-weight: 600; }"),
              values);
}

QString overlays()
{
  const NoticeLook notice = NoticeLook::standard();
  return rule(
      QStringLiteral("OverlayNotice QLabel { color: FOREGROUND; background: transparent; }"
                     "OverlayNotice #noticeClose { color: FOREGROUND; background: CLOSE; border: none; border-radius: ROUND; }"
                     "OverlayNotice #noticeClose:hover, OverlayNotice #noticeClose:focus { background: CLOSEHOVER; }"
                     "QLabel#toast { color: TOASTTEXT; background: TOASTFILL; border-radius: TOASTROUND; padding: TOASTY TOASTX; }"),
      {{"FOREGROUND", AppStyle::css(notice.foreground)},
       {"CLOSEHOVER", AppStyle::css(notice.closeHoverFill)},
       {"CLOSE", AppStyle::css(notice.closeFill)},
       {"ROUND", px(20)},
       {"TOASTTEXT", AppStyle::css(AppStyle::onBrand)},
       {"TOASTFILL", AppStyle::css(AppStyle::toastFill)},
       {"TOASTROUND", px(12)},
       {"TOASTY", px(12)},
       {"TOASTX", px(24)}});
}

QString frame()
{
  const AppStyle::BarStyle top = AppStyle::topBar();
  const AppStyle::BarStyle bar = AppStyle::appBar();
  const AppStyle::UserCardStyle card = AppStyle::userCard();
  return rule(
      QStringLiteral("#topBar QToolButton#topBarSupport { border: none; background: transparent; border-radius: TOPROUND; }"
                     "#topBar QToolButton#topBarSupport:hover, #topBar QToolButton#topBarSupport:focus { background: TOPHOVER; }"
                     "#gradientAppBar QToolButton { color: BARTEXT; border: none; background: transparent; }"
                     "#gradientAppBar QToolButton:hover, #gradientAppBar QToolButton:focus { background: BARHOVER; }"
                     "#userCard QPushButton#userCardCopy { color: CHIPTEXT; background: CHIPFILL; border: none; border-radius: CHIPROUND; "
                     "padding: CHIPY CHIPX; }"
                     "#userCard QPushButton#userCardCopy:hover, #userCard QPushButton#userCardCopy:focus { background: CHIPHOVER; }"),
      {{"TOPROUND", px(5)},
       {"TOPHOVER", AppStyle::css(top.buttonHover)},
       {"BARTEXT", AppStyle::css(bar.text)},
       {"BARHOVER", AppStyle::css(bar.buttonHover)},
       {"CHIPTEXT", AppStyle::css(card.chipText)},
       {"CHIPFILL", AppStyle::css(card.chipFill)},
       {"CHIPHOVER", AppStyle::css(card.chipHoverFill)},
       {"CHIPROUND", px(card.chipRadius)},
       {"CHIPY", px(3)},
       {"CHIPX", px(10)}});
}

QString pages()
{
  const AppStyle::HomeStyle home = AppStyle::home();
  const AppStyle::ActionButtonStyle action = AppStyle::actionButton();
  const AppStyle::LogViewStyle log = AppStyle::logView();
  const AppStyle::AccountStyle account = AppStyle::account();
  const AppStyle::VipStyle vip = AppStyle::vip();
  const int cardRadius = int(AppStyle::sectionCard().radius);
  return rule(QStringLiteral(
                  // The home page's pills: the Renew button on the membership bar and the location.
                  "QLabel#trafficLine { color: TRAFFICTEXT; background: TRAFFICFILL; border-radius: TRAFFICROUND; "
                  "padding: TRAFFICY TRAFFICX; }"
                  // In its place after a connect whose core did not start: why, and the log.
                  "QWidget#startFailureLine { background: TRAFFICFILL; border-radius: TRAFFICROUND; }"
                  "QLabel#startFailureText { color: TRAFFICTEXT; background: transparent; }"
                  "QPushButton#startFailureLog { color: TRAFFICTEXT; background: transparent; border: none; padding: 2px 6px; "
                  "text-decoration: underline; }"
                  "QPushButton#startFailureLog:hover, QPushButton#startFailureLog:focus { background: TRAFFICFILL; }"
                  "QPushButton#renewButton { color: RENEWTEXT; background: RENEWFILL; border: none; border-radius: RENEWROUND; "
                  "padding: RENEWY RENEWX; }"
                  "QPushButton#renewButton:hover, QPushButton#renewButton:focus { background: RENEWHOVER; }"
                  "QPushButton#locationLine { color: PILLTEXT; background: PILLFILL; border: none; border-radius: PILLROUND; padding: "
                  "PILLY PILLX; }"
                  "QPushButton#locationLine:hover, QPushButton#locationLine:focus { background: PILLHOVER; }"
                  // The brand-blue buttons: the log report's and the plans page's support button.
                  "QPushButton#reportButton { color: ACTIONTEXT; background: ACTIONFILL; border: none; border-radius: ACTIONROUND; }"
                  "QPushButton#reportButton:hover, QPushButton#reportButton:focus { background: ACTIONHOVER; }"
                  "QPushButton#reportButton:disabled { background: ACTIONBUSY; }"
                  "QPushButton#supportButton { color: ACTIONTEXT; background: ACTIONFILL; border: none; border-radius: SUPPORTROUND; "
                  "padding: SUPPORTY SUPPORTX; }"
                  "QPushButton#supportButton:hover, QPushButton#supportButton:focus { background: ACTIONHOVER; }"
                  // Links: the sign-in pages' switch between them, the about page's documents.
                  "QPushButton#linkButton { color: BRAND; border: none; padding: 6px; background: transparent; }"
                  "QPushButton#linkButton:hover, QPushButton#linkButton:focus { text-decoration: underline; }"
                  "QPushButton[aboutLink] { color: SECONDARY; border: none; background: transparent; padding: LINKY LINKX; }"
                  "QPushButton[aboutLink]:hover, QPushButton[aboutLink]:focus { color: BRAND; text-decoration: underline; }"
                  // The log viewer: a black list, an entry opened for reading, the round refresh button.
                  "QListView#logList { background: LOGBACK; border: none; }"
                  "QPlainTextEdit#logEntryText { background: LOGBACK; selection-background-color: LOGSELECT; padding: LOGPAD; }"
                  "QToolButton#refreshLogs { background: FAB; border: none; border-radius: FABROUND; }"
                  "QToolButton#refreshLogs:hover, QToolButton#refreshLogs:focus { background: FABHOVER; }"
                  // The account page's pills.
                  "QLabel#tierPill { color: TIERTEXT; background: TIERFILL; border-radius: TIERROUND; padding: TIERY TIERX; }"
                  "QLabel#selfBadge { color: SELFTEXT; background: SELFFILL; border-radius: SELFROUND; padding: 1px SELFX; }"
                  // The plans page: the discount ribbon in a card's corner, the notice.
                  "QLabel#planRibbon { color: RIBBONTEXT; background: RIBBONFILL; border-top-right-radius: RIBBONROUND; "
                  "border-bottom-left-radius: RIBBONROUND; padding: RIBBONY RIBBONX; }"
                  "#rechargeNotice { background: NOTICEFILL; border-radius: NOTICEROUND; }"
                  // The sign-in pages' fields: the box is the field's own.
                  "InputField QLineEdit { background: transparent; border: none; color: FIELDTEXT; }"),
              {{"TRAFFICTEXT", AppStyle::css(home.text)},
               {"TRAFFICFILL", AppStyle::css(home.trafficFill)},
               {"TRAFFICROUND", px(home.trafficRadius)},
               {"TRAFFICY", px(home.trafficPadY)},
               {"TRAFFICX", px(home.trafficPadX)},
               {"RENEWTEXT", AppStyle::css(home.buttonText)},
               {"RENEWFILL", AppStyle::css(home.button)},
               {"RENEWHOVER", AppStyle::css(home.buttonHover)},
               {"RENEWROUND", px(home.renewRadius)},
               {"RENEWY", px(home.renewPadY)},
               {"RENEWX", px(home.renewPadX)},
               {"PILLTEXT", AppStyle::css(home.pillText)},
               {"PILLFILL", AppStyle::css(home.pillFill)},
               {"PILLHOVER", AppStyle::css(home.pillHover)},
               {"PILLROUND", px(home.pillRadius)},
               {"PILLY", px(home.pillPadY)},
               {"PILLX", px(home.pillPadX)},
               {"ACTIONTEXT", AppStyle::css(action.text)},
               {"ACTIONFILL", AppStyle::css(action.fill)},
               {"ACTIONHOVER", AppStyle::css(action.hoverFill)},
               {"ACTIONBUSY", AppStyle::css(action.busyFill)},
               {"ACTIONROUND", px(action.radius)},
               {"SUPPORTROUND", px(vip.supportRadius)},
               {"SUPPORTY", px(vip.supportPadY)},
               {"SUPPORTX", px(vip.supportPadX)},
               {"BRAND", AppStyle::css(AppStyle::brandStart)},
               {"SECONDARY", AppStyle::css(AppStyle::textSecondary)},
               {"LINKY", px(3)},
               {"LINKX", px(5)},
               {"LOGBACK", AppStyle::css(log.background)},
               {"LOGSELECT", AppStyle::css(log.selection)},
               {"LOGPAD", px(log.entryPadding)},
               {"FABHOVER", AppStyle::css(log.fabHover)},
               {"FABROUND", QString::number(Scale::w(log.fabSize) / 2) + QStringLiteral("px")},
               {"FAB", AppStyle::css(log.fab)},
               {"TIERTEXT", AppStyle::css(account.pillText)},
               {"TIERFILL", AppStyle::css(account.pillFill)},
               {"TIERROUND", px(account.tierRadius)},
               {"TIERY", px(account.tierPadY)},
               {"TIERX", px(account.tierPadX)},
               {"SELFTEXT", AppStyle::css(account.selfBadgeText)},
               {"SELFFILL", AppStyle::css(account.selfBadgeFill)},
               {"SELFROUND", px(account.selfBadgeRadius)},
               {"SELFX", px(account.selfBadgePadX)},
               {"RIBBONTEXT", AppStyle::css(vip.ribbonText)},
               {"RIBBONFILL", AppStyle::css(vip.ribbon)},
               {"RIBBONROUND", QString::number(cardRadius) + QStringLiteral("px")},
               {"RIBBONY", px(vip.ribbonPadY)},
               {"RIBBONX", px(vip.ribbonPadX)},
               {"NOTICEFILL", AppStyle::css(vip.noticeFill)},
               {"NOTICEROUND", px(vip.noticeRadius)},
               {"FIELDTEXT", AppStyle::css(AppStyle::field().text)}});
}

} // namespace

void AppSheet::setTone(QWidget *widget, Tone tone)
{
  widget->setProperty("tone", QLatin1String(name(tone)));
}

void AppSheet::setTextAction(QWidget *widget, TextAction action)
{
  widget->setProperty("textAction", QLatin1String(name(action)));
}

void AppSheet::setScroll(QWidget *scrollArea, Scroll scroll)
{
  scrollArea->setProperty("scroll", QLatin1String(name(scroll)));
}

void AppSheet::setCard(QWidget *card, Card kind)
{
  card->setProperty("card", QLatin1String(name(kind)));
}

QString AppSheet::build()
{
  return tones() + textActions() + scrollAreas() + dialogs() + overlays() + frame() + pages();
}
