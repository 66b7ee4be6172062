/*
 * Builds the about page once, in the constructor, and draws two of its symbols in code. The scroll
 * area holds the application card and the update card in a centred column, while the links sit in
 * a row below it, so they stay in view when the cards scroll. The version line is read from the
 * user controller's device record during construction and not refreshed later. Clicks leave the
 * page through PageContext: the card starts a detached update check, and a link opens an address
 * on the product's web site. The links get their look from sheetRules(), which finds them by a
 * property set in _linkText().
 */
#include "page/about_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "page/update_prompt.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/card_button.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"
#include "velka_build_config.h"

namespace {

// Clips the square art to rounded corners by painting it through a path, because a QLabel shows
// its pixmap with the corners it has.
QPixmap roundedIcon(const QString &name, int size, int radius)
{
  const QPixmap art = SvgIcon::pixmap(name, QSize(size, size));
  // art.size() counts device pixels. Copying the ratio as well lets the painter work in logical
  // pixels: with a ratio of 2, a 72-unit icon fills 144 pixels and the clip still uses 72.
  QPixmap rounded(art.size());
  rounded.setDevicePixelRatio(art.devicePixelRatio());
  // A new QPixmap has undefined content, so without this fill the corners outside the clip could
  // show garbage.
  rounded.fill(Qt::transparent);
  QPainter painter(&rounded);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
  painter.setClipPath(clip);
  painter.drawPixmap(0, 0, art);
  return rounded;
}

// A small rounded square with the update symbol (two arrows in a circle) in brand blue.
QPixmap updateSymbol(int size)
{
  QPixmap pixmap = HiDpiPixmap::transparent(QSize(size, size));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppStyle::brandWash());
  painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.28, size * 0.28);
  // The ring's box starts at 27 % of the size and is 46 % wide, which leaves 27 % on the other
  // side too and centres it.
  const QRectF ring(size * 0.27, size * 0.27, size * 0.46, size * 0.46);
  // The stroke is a fourteenth of the size but at least 1.5: a size of 28 gives 2, and anything
  // below 21 stays at 1.5.
  painter.setPen(QPen(AppStyle::brandStart, std::max(1.5, size / 14.0), Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The two arcs
  // cover 30 to 180 and 210 to 360 degrees, leaving a 30-degree gap before each start, where an
  // arrowhead goes.
  painter.drawArc(ring, 30 * 16, 150 * 16);
  painter.drawArc(ring, 210 * 16, 150 * 16);
  const qreal head = size * 0.09;
  // This is the first arc's start: 0.866 and 0.5 are the cosine and sine of 30 degrees, and y is
  // subtracted because it grows downwards. The second head uses the opposite point with all signs
  // reversed, so a change to the arcs' start angles must be made here too.
  const QPointF a(ring.center().x() + ring.width() / 2 * 0.866, ring.center().y() - ring.height() / 2 * 0.5);
  painter.drawLine(a, a + QPointF(-head, -head * 0.2));
  painter.drawLine(a, a + QPointF(head * 0.2, -head));
  const QPointF b(ring.center().x() - ring.width() / 2 * 0.866, ring.center().y() + ring.height() / 2 * 0.5);
  painter.drawLine(b, b + QPointF(head, head * 0.2));
  painter.drawLine(b, b + QPointF(-head * 0.2, head));
  return pixmap;
}

} // namespace

AboutPage::AboutPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(AboutStyle::standard())
{
  setObjectName(QStringLiteral("aboutPage"));
  AppStyle::fillBackground(this, AppStyle::pageBackground);

  auto *outer = new QVBoxLayout(this);
  // Only the bottom has a margin here; the space around the cards is the inner layout's, so the
  // scroll area reaches the page's edges.
  outer->setContentsMargins(0, 0, 0, Scale::w(_style.linksBottom));
  auto *scroll = new QScrollArea(this);
  scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls inside, and the area follows them
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  AppSheet::setScroll(scroll, AppSheet::Scroll::clear);
  auto *content = new QWidget(scroll);
  auto *centre = new QHBoxLayout(content);
  centre->setContentsMargins(Scale::margins(_style.padding));
  auto *column = new QVBoxLayout();
  column->setSpacing(0);
  QWidget *appCard = _appCard();
  appCard->setParent(content);
  column->addWidget(appCard);
  column->addSpacing(Scale::w(_style.cardGap));
  _update = _updateCard();
  _update->setParent(content);
  column->addWidget(_update);
  // The stretch takes the spare height, so the cards keep to the top of a tall window.
  column->addStretch(1);
  auto *columnBox = new QWidget(content);
  // Installing the layout makes columnBox the parent of both cards; the parents they had until now
  // were temporary.
  columnBox->setLayout(column);
  // The column grows with the page up to this width; on a wider page the surplus is left at both
  // sides.
  columnBox->setMaximumWidth(Scale::w(_style.columnWidth));
  columnBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centre->addWidget(columnBox);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  const Texts &s = Texts::current();
  auto *links = new QHBoxLayout();
  links->addStretch(1);
  _privacy = _linkText(s.privacy(), QStringLiteral("/pp.html"));
  links->addWidget(_privacy);
  auto *dot = new QLabel(QStringLiteral("·"), this);
  dot->setFont(Scale::font(_style.linkDotFont));
  AppSheet::setTone(dot, AppSheet::Tone::secondary);
  links->addWidget(dot);
  _terms = _linkText(s.terms(), QStringLiteral("/tos.html"));
  links->addWidget(_terms);
  links->addStretch(1);
  outer->addLayout(links);
}

// Name "1.4.0" with code 27 gives "v1.4.0 (27)", and without a code "v1.4.0". A code of 0 is still
// a code and is shown as "(0)".
QString AboutPage::versionText(const QString &versionName, std::optional<qint64> versionCode)
{
  // A build number that is not a number leaves no code: then the line ends with the name.
  if (!versionCode) return QStringLiteral("v") + versionName;
  return QStringLiteral("v%1 (%2)").arg(versionName).arg(*versionCode);
}

QString AboutPage::versionLine() const
{
  return _version->text();
}

QWidget *AboutPage::_appCard()
{
  auto *card = new SectionCard(AppStyle::sectionCard(_style.appCardRadius), this);
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(Scale::margins(_style.appCardPadding));
  column->setSpacing(Scale::w(_style.appCardSpacing));
  auto *icon = new QLabel(card);
  const int iconSize = Scale::w(_style.iconSize);
  icon->setPixmap(roundedIcon(QStringLiteral("ic_launcher"), iconSize, Scale::w(_style.iconRadius)));
  icon->setFixedSize(iconSize, iconSize);
  AppStyle::applyShadow(icon, AppStyle::brandGlow());
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto *name = new QLabel(Texts::current().appName(), card);
  name->setFont(Scale::font(_style.nameFont, QFont::Bold));
  AppSheet::setTone(name, AppSheet::Tone::primary);
  column->addWidget(name, 0, Qt::AlignHCenter);
  // Without a controller a default DeviceResp stands in, and a missing version name becomes an
  // empty string. With no code either, the line is just "v".
  const DeviceResp device = _app.userLogic() ? _app.userLogic()->device() : DeviceResp();
  _version = new QLabel(versionText(device.appVersionName.value_or(QString()), device.appVersionCode), card);
  _version->setObjectName(QStringLiteral("versionLine"));
  _version->setFont(Scale::font(_style.versionFont));
  AppSheet::setTone(_version, AppSheet::Tone::secondary);
  column->addWidget(_version, 0, Qt::AlignHCenter);
  return card;
}

CardButton *AboutPage::_updateCard()
{
  auto *card = new CardButton(AppStyle::sectionCard(), this);
  card->setAccessibleName(Texts::current().checkUpdate());
  const AppStyle::CardRowStyle look = AppStyle::cardRow();
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(Scale::w(_style.updatePadStart), Scale::w(look.padY), Scale::w(look.padEnd), Scale::w(look.padY));
  row->setSpacing(Scale::w(_style.updateSpacing));
  auto *symbol = new QLabel(card);
  symbol->setPixmap(updateSymbol(Scale::w(look.symbolSize)));
  row->addWidget(symbol);
  auto *label = new QLabel(Texts::current().checkUpdate(), card);
  label->setFont(Scale::font(look.labelFont, QFont::Medium));
  AppSheet::setTone(label, AppSheet::Tone::primary);
  // The label takes the spare width, which pushes the chevron to the card's right end.
  row->addWidget(label, 1);
  auto *chevron = new QLabel(card);
  const int chevronSize = Scale::w(look.arrowSize);
  chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_right"), QSize(chevronSize, chevronSize)));
  row->addWidget(chevron);
  // The controller is looked up at each click, so a click while there is none does nothing. The
  // check runs detached because a clicked handler cannot wait for it.
  connect(card, &CardButton::clicked, this, [this] {
    if (UserLogic *user = _app.userLogic()) runDetached(lcUi, "the update check", UpdatePrompt::run(_app.ui(), user->updater(), true));
  });
  return card;
}

QPushButton *AboutPage::_linkText(const QString &text, const QString &page)
{
  auto *link = new QPushButton(text, this);
  link->setAccessibleName(text);
  link->setCursor(Qt::PointingHandCursor);
  link->setFlat(true);
  link->setFont(Scale::font(_style.linkFont));
  // The sheet's QPushButton[aboutLink] selector matches this property. It is set before the button
  // is first styled, as Qt does not re-evaluate property selectors by itself afterwards.
  link->setProperty("aboutLink", true);
  // page is captured by value because the click comes long after the caller's string is gone. It
  // is appended to the site's address unchanged, so it has to bring its own leading slash.
  connect(link, &QPushButton::clicked, this, [this, page] { _app.ui().openUrl(QUrl(BuildConfig::webSite() + page)); });
  return link;
}

QString AboutPage::sheetRules()
{
  // Hover and keyboard focus share one look, so a link reached with Tab stands out although it has
  // no frame.
  return AppSheet::rule(
      QStringLiteral("QPushButton[aboutLink] { color: SECONDARY; border: none; background: transparent; padding: LINKY LINKX; }"
                     "QPushButton[aboutLink]:hover, QPushButton[aboutLink]:focus { color: BRAND; text-decoration: underline; }"),
      {{"BRAND", AppStyle::css(AppStyle::brandStart)},
       {"SECONDARY", AppStyle::css(AppStyle::textSecondary)},
       {"LINKY", AppSheet::px(3)},
       {"LINKX", AppSheet::px(5)}});
}
