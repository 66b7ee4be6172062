/*
 * Shows one centred card whose button starts a log report through ReportLauncher. A press goes
 * straight to the launcher; the page itself changes only when reportingChanged comes back, and
 * _showSubmitting then swaps the label for a spinner or the reverse. The launcher holds the only
 * record of whether a report is running, and isSubmitting asks it.
 */
#include "page/vpn_log_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/texts.h"
#include "page/report_launcher.h"
#include "page/vpn_log_style.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/kit/section_card.h"
#include "ui/kit/spinner.h"
#include "ui/kit/svg_icon.h"

VpnLogPage::VpnLogPage(PageContext &app, QWidget *parent) : QWidget(parent), _launcher(new ReportLauncher(app, this))
{
  setObjectName(QStringLiteral("vpnLogPage"));
  AppStyle::fillBackground(this, AppStyle::pageBackground);
  const VpnLogStyle style = VpnLogStyle::standard();
  const Texts &s = Texts::current();

  auto *card = new SectionCard(AppStyle::sectionCard(), this);
  card->setFixedWidth(Scale::w(style.cardWidth));
  auto *content = new QVBoxLayout(card);
  content->setContentsMargins(Scale::margins(style.cardPadding));
  content->setSpacing(Scale::w(style.spacing));

  auto *icon = new QLabel(card);
  const int iconSize = Scale::w(style.iconSize);
  icon->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_feedback"), QSize(iconSize, iconSize), AppStyle::brandStart));
  icon->setAlignment(Qt::AlignCenter);
  content->addWidget(icon);

  auto *title = new QLabel(s.reportLog(), card);
  title->setFont(Scale::font(style.titleFont, QFont::DemiBold));
  title->setAlignment(Qt::AlignCenter);
  AppSheet::setTone(title, AppSheet::Tone::primary);
  content->addWidget(title);

  auto *text = new QLabel(s.reportLogDesc(), card);
  text->setFont(Scale::font(style.textFont));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  AppSheet::setTone(text, AppSheet::Tone::secondary);
  content->addWidget(text);
  content->addSpacing(Scale::w(style.buttonGap));

  _button = new QPushButton(s.reportLog(), card);
  _button->setObjectName(QStringLiteral("reportButton"));
  // Set apart from the text, because the text is emptied while a report runs and the button would
  // otherwise lose its name for a screen reader.
  _button->setAccessibleName(s.reportLog());
  _button->setCursor(Qt::PointingHandCursor);
  _button->setFont(Scale::font(style.buttonFont, QFont::DemiBold));
  _button->setFixedHeight(Scale::w(style.buttonHeight));
  content->addWidget(_button);
  // A child of the button outside any layout, so it lies on top of the button and _showSubmitting
  // has to place it.
  _spinner = new Spinner(style.spinnerSize, AppStyle::whiteSpinner(), _button);
  _spinner->hide();

  auto *column = new QVBoxLayout(this);
  const int margin = Scale::w(style.margin);
  column->setContentsMargins(margin, margin, margin, margin);
  column->addStretch(1);
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(1);

  connect(_button, &QPushButton::clicked, _launcher, &ReportLauncher::start);
  // Connected after the button and spinner exist, since _showSubmitting uses both.
  connect(_launcher, &ReportLauncher::reportingChanged, this, &VpnLogPage::_showSubmitting);
}

bool VpnLogPage::isSubmitting() const
{
  return _launcher->isReporting();
}

void VpnLogPage::_showSubmitting(bool submitting)
{
  // The spinner says it is busy; the button stays enabled (a press while reporting does nothing),
  // since disabling it would push the focus on to the next control, and the report dialog would
  // give it back there rather than here.
  _button->setText(submitting ? QString() : Texts::current().reportLog());
  // Centred at each change rather than in the constructor, where the button has no laid-out width
  // yet. A button of 376 by 64 with a spinner of 28 by 28 puts it at 174, 18.
  _spinner->move((_button->width() - _spinner->width()) / 2, (_button->height() - _spinner->height()) / 2);
  _spinner->setVisible(submitting);
}

// The selectors go by the object name reportButton, so renaming the button means changing them
// too.
QString VpnLogPage::sheetRules()
{
  const AppStyle::ActionButtonStyle action = AppStyle::actionButton();
  return AppSheet::rule(
      QStringLiteral("QPushButton#reportButton { color: ACTIONTEXT; background: ACTIONFILL; border: none; border-radius: ACTIONROUND; }"
                     "QPushButton#reportButton:hover, QPushButton#reportButton:focus { background: ACTIONHOVER; }"
                     "QPushButton#reportButton:disabled { background: ACTIONBUSY; }"),
      {{"ACTIONTEXT", AppStyle::css(action.text)},
       {"ACTIONFILL", AppStyle::css(action.fill)},
       {"ACTIONHOVER", AppStyle::css(action.hoverFill)},
       {"ACTIONBUSY", AppStyle::css(action.busyFill)},
       {"ACTIONROUND", AppSheet::px(action.radius)}});
}
