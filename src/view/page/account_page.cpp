/*
 * Builds the account page's fixed widgets once and refills them from the user controller's current
 * record. The card builders store pointers to the widgets that change, so they must all run before
 * the first _rebuild(), which uses those pointers unchecked. _rebuild() runs again when the
 * controller reports new user info or sessions and when the password is shown or hidden; it
 * rewrites the texts and replaces all device tiles. Buttons start a detached AccountFlows
 * coroutine, push a route, or act on the page itself. Colours come from sheetRules(), matched by
 * tone, action and object names.
 */
#include "page/account_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/detached_task.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "model/membership.h"
#include "page/account_flows.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/card_button.h"
#include "ui/kit/display_text.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

// These names link a widget to its colour: the helpers below put them on labels and buttons, and
// sheetRules() writes one rule for each. A name used without a rule there would leave the widget
// without its colour.
constexpr char kTextTone[] = "accountText";
constexpr char kSecondaryTone[] = "accountSecondary";
constexpr char kLinkAction[] = "link"; // "Copy"
constexpr char kSignOutAction[] = "signOut";
constexpr char kRemoveAction[] = "remove";

// Sets font and tone only; the colour follows from the tone's rule in the application's sheet.
QLabel *textLabel(const QString &text, double size, const char *tone, int weight = QFont::Normal, QWidget *parent = nullptr)
{
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText); // names, passwords and the service's texts are never markup
  label->setFont(Scale::font(size, weight));
  AppSheet::setTone(label, tone);
  return label;
}

QWidget *dividerLine(const QColor &colour, int indent)
{
  // The line sits inside a holder so that the indent can be a layout margin. The holder has no
  // parent yet; the layout it is added to gives it one.
  auto *holder = new QWidget;
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(indent, 0, 0, 0);
  auto *line = new QWidget(holder);
  line->setFixedHeight(1);
  AppStyle::fillBackground(line, colour);
  row->addWidget(line);
  return holder;
}

// A text action: the label in colour, no frame.
QPushButton *textButton(const QString &text, const char *action, double size, const QString &name)
{
  auto *button = new QPushButton(text);
  button->setObjectName(name);
  button->setAccessibleName(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setFont(Scale::font(size, QFont::DemiBold));
  AppSheet::setTextAction(button, action);
  return button;
}

QToolButton *iconButton(const QString &icon, const AccountStyle &style, const QString &name, const QString &accessibleName)
{
  auto *button = new QToolButton;
  button->setObjectName(name);
  // The button shows only an icon, so this text is its sole wording, both for screen readers and
  // as the tooltip.
  button->setAccessibleName(accessibleName);
  button->setToolTip(accessibleName);
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoRaise(true);
  const int size = Scale::w(style.iconButtonSize);
  button->setIconSize(QSize(size, size));
  button->setIcon(SvgIcon::pixmap(icon, QSize(size, size), style.iconTint));
  return button;
}

// The application mark on a brand-gradient disc.
QPixmap badge(int size)
{
  QPixmap pixmap = HiDpiPixmap::transparent(QSize(size, size));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppStyle::brandGradient(QRectF(0, 0, size, size), Qt::Horizontal));
  painter.drawEllipse(QRectF(0, 0, size, size));
  // Whole-number arithmetic, multiplying before dividing, since 56 / 100 alone would be 0. A size
  // of 56 gives a mark 31 wide (31.36 cut) and 21 high (31 * 135 / 192), placed at 12, 17.
  const int markWidth = size * 56 / 100;
  const int markHeight = markWidth * 135 / 192;
  painter.drawPixmap((size - markWidth) / 2, (size - markHeight) / 2,
                     SvgIcon::pixmap(QStringLiteral("icon_m"), QSize(markWidth, markHeight)));
  return pixmap;
}

// A device kind's icon on a light tint of its colour, in a rounded square.
QPixmap deviceSymbol(AccountStyle::DeviceKind kind, int size)
{
  QPixmap pixmap = HiDpiPixmap::transparent(QSize(size, size));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = AccountStyle::deviceKindColour(kind);
  // The tint is a copy, so the icon drawn on top keeps the full colour while its background has 12
  // % opacity.
  QColor tint = colour;
  tint.setAlphaF(0.12f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.26, size * 0.26);
  // The icon takes six tenths of the square: for a size of 40 it is 24 wide and starts 8 from each
  // edge.
  const int icon = size * 6 / 10;
  painter.drawPixmap((size - icon) / 2, (size - icon) / 2, SvgIcon::pixmap(AccountPage::deviceIcon(kind), QSize(icon, icon), colour));
  return pixmap;
}

} // namespace

AccountPage::AccountPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(AccountStyle::standard())
{
  setObjectName(QStringLiteral("accountPage"));
  setAccessibleName(Texts::current().accountTitle()); // the page's title
  AppStyle::fillBackground(this, _style.background);
  auto *scroll = new ScrollColumn(_style.columnWidth, this);
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(scroll);
  QVBoxLayout *column = scroll->column();
  column->addWidget(_membershipCard());
  column->addWidget(_infoCard());
  column->addWidget(_devicesCard());
  auto *deleteAccount =
      textButton(Texts::current().deleteAccount(), kRemoveAction, _style.deleteFont, QStringLiteral("deleteAccountButton"));
  column->addWidget(deleteAccount, 0, Qt::AlignHCenter);

  // The controller is fetched at the click, not captured here. The flow is given the UI and the
  // controller but nothing of this page, so it can go on after a successful deletion has replaced
  // the page.
  connect(deleteAccount, &QPushButton::clicked, this, [this] {
    if (UserLogic *user = _app.userLogic()) runDetached(lcUi, "deleting the account", AccountFlows::deleteAccount(_app.ui(), *user));
  });
  // Both signals lead to the same full refresh, so it does not matter which arrives first. With
  // this page as the receiver, Qt drops the connections when either side is deleted.
  if (UserLogic *user = _app.userLogic()) {
    connect(user, &UserLogic::userInfoChanged, this, &AccountPage::_rebuild);
    connect(user, &UserLogic::sessionsChanged, this, &AccountPage::_rebuild);
  }
  // Fills the widgets just built from what the controller already holds. Without a controller it
  // returns at once and the value labels stay empty.
  _rebuild();
}

// Creates the card with its texts still empty; _rebuild() fills in the name, the membership line
// and the tier.
CardButton *AccountPage::_membershipCard()
{
  auto *card = new CardButton(AppStyle::sectionCard());
  // _rebuild() looks the card up by this name and uses the result directly, so the two strings
  // must stay equal.
  card->setObjectName(QStringLiteral("membershipCard"));
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(Scale::margins(_style.membershipPadding));
  row->setSpacing(Scale::w(_style.membershipSpacing));
  auto *mark = new QLabel(card);
  mark->setPixmap(badge(Scale::w(_style.badgeSize)));
  row->addWidget(mark);
  auto *texts = new QVBoxLayout();
  texts->setSpacing(Scale::w(_style.nameSpacing));
  _name = new ElidedLabel(card);
  _name->setObjectName(QStringLiteral("accountName"));
  _name->setFont(Scale::font(_style.nameFont, QFont::Bold));
  AppSheet::setTone(_name, kTextTone);
  _membershipLine = new ElidedLabel(card);
  _membershipLine->setObjectName(QStringLiteral("membershipLine"));
  _membershipLine->setFont(Scale::font(_style.membershipFont));
  AppSheet::setTone(_membershipLine, kSecondaryTone);
  texts->addWidget(_name);
  texts->addWidget(_membershipLine);
  // The two text lines take the spare width, which keeps the pill and the chevron at the right
  // end. Both are elided labels, so a long name is cut instead of pushing them out.
  row->addLayout(texts, 1);
  _tierPill = new QLabel(card);
  // The pill's colours, rounding and padding come from the QLabel#tierPill rule in sheetRules(),
  // which depends on this name.
  _tierPill->setObjectName(QStringLiteral("tierPill"));
  _tierPill->setFont(Scale::font(_style.tierFont, QFont::DemiBold));
  row->addWidget(_tierPill, 0, Qt::AlignVCenter);
  auto *chevron = new QLabel(card);
  const int chevronSize = Scale::w(_style.chevronSize);
  chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_right"), QSize(chevronSize, chevronSize)));
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  // The whole card is the button; the chevron is only a picture.
  connect(card, &CardButton::clicked, this, [this] { _app.ui().pushRoute(RouteName::vip); });
  return card;
}

SectionCard *AccountPage::_infoCard()
{
  const Texts &s = Texts::current();
  auto *card = new SectionCard(AppStyle::sectionCard());
  card->setObjectName(QStringLiteral("infoCard"));
  auto *rows = new QVBoxLayout(card);
  rows->setContentsMargins(Scale::margins(_style.infoPadding));
  rows->setSpacing(0);
  // value is a reference to one of the page's pointers, so the call itself sets _deviceId,
  // _username or _password. The row is returned so that the caller can add buttons after the
  // value.
  auto addRow = [&](const QString &title, QLabel *&value, const QString &name) {
    auto *line = new QWidget(card);
    line->setMinimumHeight(Scale::w(_style.infoRowHeight));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Scale::w(_style.infoRowSpacing));
    QLabel *label = textLabel(title, _style.infoLabelFont, kSecondaryTone, QFont::Normal, line);
    // A shared minimum width lines up the values of the three rows, as long as no title is wider
    // than it.
    label->setMinimumWidth(Scale::w(_style.infoLabelWidth));
    row->addWidget(label);
    value = textLabel(QString(), _style.infoValueFont, kTextTone, QFont::DemiBold, line);
    value->setObjectName(name);
    // Lets the user mark and copy a value with the mouse, also where the row has no copy button.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The value takes the spare width, so buttons added later end up at the right edge.
    row->addWidget(value, 1);
    rows->addWidget(line);
    return row;
  };
  QHBoxLayout *idRow = addRow(s.deviceId(), _deviceId, QStringLiteral("deviceIdValue"));
  _copy = textButton(s.copy(), kLinkAction, _style.copyFont, QStringLiteral("copyButton"));
  idRow->addWidget(_copy);
  rows->addWidget(dividerLine(_style.divider, 0));
  addRow(s.username(), _username, QStringLiteral("usernameValue"));
  rows->addWidget(dividerLine(_style.divider, 0));
  QHBoxLayout *passwordRow = addRow(s.password(), _password, QStringLiteral("passwordValue"));
  // Starts in the hidden state; from then on _rebuild() sets the icon and the toggle from
  // _passwordVisible. The accessible name stays "show password" in both states, and the toggle
  // tells whether it is on.
  _eye = iconButton(QStringLiteral("icon_eye_off"), _style, QStringLiteral("eyeButton"), s.showPassword());
  AccessibleRoles::setToggle(_eye, false);
  auto *pencil = iconButton(QStringLiteral("icon_pencil"), _style, QStringLiteral("pencilButton"), s.modifyPassword());
  passwordRow->addWidget(_eye);
  passwordRow->addWidget(pencil);

  connect(_copy, &QPushButton::clicked, this, &AccountPage::_copyDeviceId);
  connect(_eye, &QToolButton::clicked, this, &AccountPage::_togglePassword);
  connect(pencil, &QToolButton::clicked, this, [this] { _app.ui().pushRoute(RouteName::modify); });
  return card;
}

SectionCard *AccountPage::_devicesCard()
{
  auto *card = new SectionCard(AppStyle::sectionCard());
  card->setObjectName(QStringLiteral("devicesCard"));
  auto *rows = new QVBoxLayout(card);
  rows->setContentsMargins(Scale::margins(_style.devicesPadding));
  rows->setSpacing(Scale::w(_style.devicesSpacing));
  _deviceCount = textLabel(QString(), _style.deviceCountFont, kTextTone, QFont::Bold, card);
  _deviceCount->setObjectName(QStringLiteral("deviceCount"));
  rows->addWidget(_deviceCount);
  _deviceDivider = dividerLine(_style.divider, 0);
  rows->addWidget(_deviceDivider);
  // The tiles live in a widget of their own, so _rebuild() can empty or hide the list without
  // touching the count above it.
  _deviceList = new QWidget(card);
  _deviceList->setObjectName(QStringLiteral("deviceList"));
  _deviceRows = new QVBoxLayout(_deviceList);
  _deviceRows->setContentsMargins(0, 0, 0, 0);
  _deviceRows->setSpacing(0);
  rows->addWidget(_deviceList);
  return card;
}

// Builds one row for a session, without a parent; _rebuild() adds it to the list. self chooses the
// badge and the button's text, name and colour, but not what a click does.
QWidget *AccountPage::_deviceTile(const UserSessionData &session, bool self)
{
  const Texts &s = Texts::current();
  const std::optional<DeviceResp> &device = session.device;
  // A session may come without a device, or a device without an id. Both end up as an empty
  // optional here and show as "ID: -".
  const std::optional<qint64> eid = device ? device->eid : std::nullopt;
  auto *tile = new QWidget;
  tile->setObjectName(QStringLiteral("deviceTile"));
  // An invalid QVariant leaves the property unset, so a tile without an id differs from one whose
  // id is 0.
  tile->setProperty("eid", eid ? QVariant(*eid) : QVariant());
  tile->setMinimumHeight(Scale::w(_style.deviceHeight));
  auto *row = new QHBoxLayout(tile);
  row->setContentsMargins(0, Scale::w(_style.devicePadY), 0, Scale::w(_style.devicePadY));
  row->setSpacing(Scale::w(_style.deviceSpacing));
  auto *symbol = new QLabel(tile);
  const AccountStyle::DeviceKind kind = deviceKind(device ? device->osType : std::nullopt);
  symbol->setObjectName(QStringLiteral("deviceSymbol"));
  symbol->setProperty("icon", deviceIcon(kind));
  symbol->setPixmap(deviceSymbol(kind, Scale::w(_style.deviceSymbolSize)));
  row->addWidget(symbol);

  auto *texts = new QVBoxLayout();
  texts->setSpacing(Scale::w(_style.deviceTextSpacing));
  auto *titleRow = new QHBoxLayout();
  titleRow->setSpacing(Scale::w(_style.deviceTitleSpacing));
  auto *title = new ElidedLabel(tile);
  title->setObjectName(QStringLiteral("deviceTitle"));
  // The title is the type as the service sent it, also when deviceKind() does not know it and the
  // tile gets the general icon.
  title->setText(DisplayText::line(device ? device->osType.value_or(QString()) : QString()));
  title->setFont(Scale::font(_style.deviceTitleFont, QFont::Bold));
  AppSheet::setTone(title, kTextTone);
  title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); // as wide as its text, cut when short of room
  titleRow->addWidget(title);
  if (self) {
    auto *badgeLabel = new QLabel(s.self(), tile);
    badgeLabel->setObjectName(QStringLiteral("selfBadge"));
    badgeLabel->setFont(Scale::font(_style.selfBadgeFont, QFont::DemiBold));
    titleRow->addWidget(badgeLabel, 0, Qt::AlignVCenter);
  }
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  QLabel *id = textLabel(QStringLiteral("ID: ") + (eid ? QString::number(*eid) : QStringLiteral("-")), _style.deviceIdFont, kSecondaryTone,
                         QFont::Normal, tile);
  id->setObjectName(QStringLiteral("deviceIdLine"));
  texts->addWidget(id);
  row->addLayout(texts, 1);

  // Both buttons lead to endSession(), which checks for itself whether the session belongs to this
  // device and asks the matching question.
  QPushButton *action = self ? textButton(s.sigout(), kSignOutAction, _style.deviceActionFont, QStringLiteral("signOutButton"))
                             : textButton(s.deleteDevice(), kRemoveAction, _style.deviceActionFont, QStringLiteral("removeDeviceButton"));
  // Screen readers tell the devices' buttons apart by the device.
  action->setAccessibleName(QStringList{action->text(), title->text(), id->text()}.join(QLatin1Char(' ')).simplified());
  row->addWidget(action, 0, Qt::AlignVCenter);
  // session is captured by value: the reference points into a list local to _rebuild(), which is
  // gone before anyone can click.
  connect(action, &QPushButton::clicked, this, [this, session] {
    if (UserLogic *user = _app.userLogic()) runDetached(lcUi, "ending a session", AccountFlows::endSession(_app.ui(), *user, session));
  });
  return tile;
}

// Puts this device first, then the others by rising id, then those without one. With this device
// 7, the ids 9, none, 7, 3 come out as 7, 3, 9, none. The list is taken by value, so the
// controller's own order is untouched.
QList<UserSessionData> AccountPage::sortedSessions(QList<UserSessionData> sessions, std::optional<qint64> thisDevice)
{
  auto eidOf = [](const UserSessionData &session) { return session.device ? session.device->eid : std::nullopt; };
  // A total order: a stable sort keeps the service's order where the rule sees no difference.
  auto rank = [&](const UserSessionData &session) {
    const std::optional<qint64> eid = eidOf(session);
    // Two empty optionals compare equal, so without the first test every session lacking an id
    // would count as this device whenever its own id is unknown.
    const bool self = thisDevice && eid == thisDevice;
    // Tuples compare from left to right, so the id decides only within a group. Sessions without
    // an id all get 0 there and so keep the order they came in.
    return std::make_tuple(self ? 0 : 1, eid ? 0 : 1, eid.value_or(0));
  };
  std::stable_sort(sessions.begin(), sessions.end(), [&](const UserSessionData &a, const UserSessionData &b) { return rank(a) < rank(b); });
  return sessions;
}

AccountStyle::DeviceKind AccountPage::deviceKind(const std::optional<QString> &osType)
{
  // Case is ignored but the whole word must match: "iPad" becomes IPAD and counts as a phone,
  // while "Windows 11" is none of the names and falls to other. A missing type does too.
  const QString os = osType.value_or(QString()).toUpper();
  if (os == QLatin1String("WINDOWS")) return AccountStyle::DeviceKind::windows;
  if (os == QLatin1String("MACOS") || os == QLatin1String("MAC")) return AccountStyle::DeviceKind::mac;
  if (os == QLatin1String("IOS") || os == QLatin1String("IPHONE") || os == QLatin1String("IPAD")) return AccountStyle::DeviceKind::phone;
  if (os == QLatin1String("ANDROID")) return AccountStyle::DeviceKind::android;
  return AccountStyle::DeviceKind::other;
}

// Used for the tile's picture and for its "icon" property, so the two cannot differ.
QString AccountPage::deviceIcon(AccountStyle::DeviceKind kind)
{
  switch (kind) {
  case AccountStyle::DeviceKind::windows:
    return QStringLiteral("icon_device_windows");
  case AccountStyle::DeviceKind::mac:
    return QStringLiteral("icon_device_mac");
  case AccountStyle::DeviceKind::phone:
    return QStringLiteral("icon_device_phone");
  case AccountStyle::DeviceKind::android:
    return QStringLiteral("icon_device_android");
  // Leaves the switch for the general icon below. Without a default label, compilers that check
  // enum switches can point out a kind added later.
  case AccountStyle::DeviceKind::other:
    break;
  }
  return QStringLiteral("icon_devices");
}

void AccountPage::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  // The stored sessions show until the fresh list arrives.
  if (_sessionsRequested) return;
  // Showing the page again, for instance after returning from another one, does not load a second
  // time. The flag belongs to this page object, so a newly created page asks once more.
  _sessionsRequested = true;
  if (UserLogic *user = _app.userLogic()) runDetached(lcUi, "loading the sessions", user->getUserSession());
}

// Brings every changing widget in line with the controller's record. It can run any number of
// times, since it only overwrites texts and replaces the tiles, and it keeps no state of its own.
void AccountPage::_rebuild()
{
  UserLogic *user = _app.userLogic();
  if (!user) return;
  const Texts &s = Texts::current();
  const UserResp &info = user->userInfo();
  _name->setText(DisplayText::line(info.username.value_or(QString())));
  _membershipLine->setText(Membership::accountCardLine(info));
  const QString tier = Membership::tierLabel(info);
  _tierPill->setText(tier);
  _tierPill->setVisible(!tier.isEmpty());
  // A screen reader reads the card as one button, so its name joins the three texts. simplified()
  // closes the gap an empty tier leaves: "Ann", no tier and "No plan" become "Ann No plan".
  findChild<CardButton *>(QStringLiteral("membershipCard"))
      ->setAccessibleName(QStringList{_name->text(), tier, _membershipLine->text()}.join(QLatin1Char(' ')).simplified());
  _deviceId->setText(info.eid ? QString::number(*info.eid) : QStringLiteral("-"));
  // The copy button shows only when there is an id, so the dash that stands for a missing one
  // cannot be copied with it.
  _copy->setVisible(info.eid.has_value());
  _username->setText(DisplayText::line(info.username.value_or(QString())));
  // The mask has a fixed length, so it does not give away how long the password is. The real text
  // is put in the label only while it is to be seen.
  _password->setText(_passwordVisible ? user->knownPassword() : QStringLiteral("••••••••"));
  AccessibleRoles::setToggle(_eye, _passwordVisible);
  const int eyeSize = Scale::w(_style.iconButtonSize);
  _eye->setIcon(SvgIcon::pixmap(_passwordVisible ? QStringLiteral("icon_eye") : QStringLiteral("icon_eye_off"), QSize(eyeSize, eyeSize),
                                _style.iconTint));

  const std::optional<QList<UserSessionData>> &list = user->userSession().list;
  // A list that has not been loaded counts as one device, an empty list as 0.
  _deviceCount->setText(s.deviceCount() + QLatin1Char(' ') + QString::number(list ? list->size() : 1) + s.deviceUnit());
  // The old tiles may be the sender of what led here: they go once control returns.
  while (QLayoutItem *item = _deviceRows->takeAt(0)) {
    if (QWidget *widget = item->widget()) {
      // deleteLater() acts only when control is back in the event loop; hiding keeps the old tiles
      // from showing among the new ones until then.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, and deleting it does not delete its widget, which is
    // why the two are released separately.
    delete item;
  }
  // A list not loaded and an empty one look the same here: the divider and the list are hidden,
  // and the old tiles are already gone.
  const bool any = list && !list->isEmpty();
  _deviceDivider->setVisible(any);
  _deviceList->setVisible(any);
  if (!any) return;
  const std::optional<qint64> self = user->thisDeviceEid();
  // Sorting works on a copy, so the controller's list stays as it is; each tile later takes its
  // own copy of its session.
  const QList<UserSessionData> sessions = sortedSessions(*list, self);
  for (qsizetype i = 0; i < sessions.size(); ++i) {
    // The line between two tiles starts under their texts.
    if (i > 0) _deviceRows->addWidget(dividerLine(_style.divider, Scale::w(_style.deviceSymbolSize + _style.deviceSpacing)));
    // The order comes from the device's id alone, while the badge and the button follow the
    // controller's isThisDevice().
    _deviceRows->addWidget(_deviceTile(sessions[i], user->isThisDevice(sessions[i])));
  }
}

void AccountPage::_togglePassword()
{
  // The choice is kept in the flag, so a refresh caused by new data leaves a shown password shown.
  // The eye button is not one of the tiles _rebuild() replaces, so it survives its own click.
  _passwordVisible = !_passwordVisible;
  _rebuild();
}

void AccountPage::_copyDeviceId()
{
  // Copies exactly what the row shows, the bare digits without an "ID: " prefix.
  _app.ui().setClipboard(_deviceId->text());
  _app.ui().toast(Texts::current().copySuccess());
}

// Needs no page, so the application's sheet can be put together before one exists. The #tierPill
// and #selfBadge selectors match object names given in _membershipCard() and _deviceTile();
// renaming a label there without its rule here would lose the look.
QString AccountPage::sheetRules()
{
  using AppSheet::px;
  // The page's constructor takes the same standard style, so the sizes set in code and the colours
  // set here belong together.
  const AccountStyle style = AccountStyle::standard();
  return AppSheet::toneRule(kTextTone, style.text) + AppSheet::toneRule(kSecondaryTone, style.secondaryText) +
         AppSheet::textActionRule(kLinkAction, style.link) + AppSheet::textActionRule(kSignOutAction, style.signOut) +
         AppSheet::textActionRule(kRemoveAction, style.remove) +
         AppSheet::rule(
             QStringLiteral("QLabel#tierPill { color: TIERTEXT; background: TIERFILL; border-radius: TIERROUND; padding: TIERY TIERX; }"
                            "QLabel#selfBadge { color: SELFTEXT; background: SELFFILL; border-radius: SELFROUND; padding: 1px SELFX; }"),
             {{"TIERTEXT", AppStyle::css(style.pillText)},
              {"TIERFILL", AppStyle::css(style.pillFill)},
              {"TIERROUND", px(style.tierRadius)},
              {"TIERY", px(style.tierPadY)},
              {"TIERX", px(style.tierPadX)},
              {"SELFTEXT", AppStyle::css(style.selfBadgeText)},
              {"SELFFILL", AppStyle::css(style.selfBadgeFill)},
              {"SELFROUND", px(style.selfBadgeRadius)},
              {"SELFX", px(style.selfBadgePadX)}});
}
