/*
 * Shows the tunnel's state and the membership, and turns taps into calls on NodeLogic or into
 * routes. Data takes one path: a notice from either controller runs _refresh, which reads
 * everything again and sets the texts, the visibility and the ring speed. The location pill, the
 * traffic line and the failure line are in no layout; two place functions set their geometry from
 * the rings' rectangle, after each refresh and each resize. Either controller may be null, and the
 * page then shows its defaults. The static functions map a state to its look and need no page.
 */
#include "page/home_page.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "model/membership.h"
#include "page/connect_rings.h"
#include "page/home_style.h"
#include "page/start_failure_line.h"
#include "page/traffic_line.h"
#include "page/update_prompt.h"
#include "text/backend_i18n.h"
#include "ui/kit/announcer.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

// Links the membership label to its colour: the constructor sets this tone on the label and
// sheetRules writes the rule for it, so both must use the same name.
constexpr char kBarTone[] = "homeBar";

qint64 steadyMs()
{
  // Started once, at the first call, and kept for the life of the program. The values therefore
  // count from that first call, and only the difference between two of them means anything. Unlike
  // the time of day, it does not jump when the system clock is set.
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// A rounded button with a tinted icon before its text: the Renew button and the location line
// (the sheet holds their fills and rounding, by their names).
QPushButton *pillButton(QWidget *parent, const QString &name, const QString &icon, const QColor &iconColour, int weight,
                        const HomeStyle &style)
{
  auto *button = new QPushButton(parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(Scale::font(style.pillFont, weight));
  // The icon is drawn at the very size it is shown at, so the button has no need to rescale it.
  const QSize iconSize(Scale::w(style.pillIconSize), Scale::w(style.pillIconSize));
  button->setIcon(QIcon(SvgIcon::pixmap(icon, iconSize, iconColour)));
  button->setIconSize(iconSize);
  return button;
}

} // namespace

// The controls are all made before the signals are connected and _refresh is called, because
// _refresh touches every one of them without a null check. A control that _refresh uses must be
// created above that call.
HomePage::HomePage(PageContext &app, std::function<qint64()> clock, QWidget *parent)
    : QWidget(parent), _app(app), _clock(clock ? std::move(clock) : std::function<qint64()>(steadyMs))
{
  setObjectName(QStringLiteral("homePage"));
  const HomeStyle style = HomeStyle::standard();
  AppStyle::fillBackground(this, style.barFill);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _rings = new ConnectRings(style, this);
  // The stretch of 1 gives the rings all the height that the membership bar does not need.
  column->addWidget(_rings, 1);

  _bar = new QWidget(this);
  _bar->setObjectName(QStringLiteral("membershipBar"));
  auto *bar = new QHBoxLayout(_bar);
  bar->setContentsMargins(Scale::margins(style.barPadding));
  _membership = new QLabel(_bar);
  _membership->setObjectName(QStringLiteral("membershipText"));
  _membership->setFont(Scale::font(style.barFont));
  _membership->setAlignment(Qt::AlignCenter);
  _membership->setWordWrap(true);
  AppSheet::setTone(_membership, kBarTone);
  bar->addWidget(_membership, 1);
  _renew = pillButton(_bar, QStringLiteral("renewButton"), QStringLiteral("icon_cart"), style.buttonText, QFont::DemiBold, style);
  bar->addWidget(_renew);
  column->addWidget(_bar);

  // Floats over the lower edge of the connect area, centred.
  _location = pillButton(this, QStringLiteral("locationLine"), QStringLiteral("icon_speed"), AppStyle::brandStart, QFont::Normal, style);
  // From here on the widgets are children of the page but not of its column, so that they can
  // overlap the rings. Nothing moves them except _placeLocationLine and _placeTrafficLine.
  AppStyle::applyShadow(_location, style.pillShadow);
  _location->raise();
  // Over the top of the connect area, centred, while connected.
  _traffic = new TrafficLine(_app.nodeLogic(), style, this);
  _traffic->hide();
  // In the same place, after a connect whose core did not start.
  _failure = new StartFailureLine(style, this);
  _failure->hide();
  connect(_failure, &StartFailureLine::logWanted, this, [this] { _app.ui().pushRoute(RouteName::logViewer); });

  connect(_rings, &ConnectRings::areaTapped, this, &HomePage::_onAreaTapped);
  connect(_rings, &ConnectRings::centreTapped, this, &HomePage::_onCentreTapped);
  connect(_location, &QPushButton::clicked, this, [this] { _app.ui().pushRoute(RouteName::location); });
  connect(_renew, &QPushButton::clicked, this, [this] { _app.ui().pushRoute(RouteName::vip); });
  // The signals go to this page as the receiver, so Qt drops the connections when the page is
  // destroyed, even if the controllers live on.
  if (NodeLogic *node = _app.nodeLogic()) connect(node, &NodeLogic::changed, this, &HomePage::_refresh);
  if (UserLogic *user = _app.userLogic()) connect(user, &UserLogic::userInfoChanged, this, &HomePage::_refresh);
  // The controllers notify on a change only, so the first look has to be asked for here.
  _refresh();

  // One second in, the one-time notice flag goes off; after the first frame, the silent update check.
  QTimer::singleShot(1000, this, [this] {
    if (UserLogic *user = _app.userLogic()) user->clearShowCheckNotify();
  });
  QTimer::singleShot(0, this, [this] {
    if (UserLogic *user = _app.userLogic()) runDetached(lcUi, "the update check", UpdatePrompt::run(_app.ui(), user->updater(), false));
  });
}

int HomePage::ringPeriodMs(CoreStatus status)
{
  // The rings turn faster while a change is under way: 3 seconds a turn against 10 at rest. A new
  // state that is not listed here gets the slow turn.
  switch (status) {
  case CoreStatus::connecting:
  case CoreStatus::switching:
  case CoreStatus::disconnecting:
  case CoreStatus::reconnecting:
    return 3000;
  default:
    return 10000;
  }
}

QString HomePage::statePicture(CoreStatus status)
{
  // Connected alone has its own picture. While connecting or disconnecting the picture stays
  // icon_connect, and the change shows in the label and in the speed of the rings.
  return status == CoreStatus::connected ? QStringLiteral("icon_disconnected") : QStringLiteral("icon_connect");
}

QString HomePage::stateLabel(CoreStatus status)
{
  // What a press does while nothing is under way; the state itself while something is.
  switch (status) {
  // A failed connect falls to the default and offers to connect again, as a press is then a new
  // attempt; why it failed is told by the failure line, not here.
  case CoreStatus::connected:
    return Texts::current().connectOff();
  case CoreStatus::connecting:
  case CoreStatus::switching:
  case CoreStatus::reconnecting:
  case CoreStatus::disconnecting:
    return stateText(status);
  default:
    return Texts::current().connectOn();
  }
}

QString HomePage::stateText(CoreStatus status)
{
  const Texts &s = Texts::current();
  // Switching reads as connecting. The default covers none and connectError as well as
  // disconnected, so a failure is told from a plain disconnect only by the reason added to it in
  // _refresh.
  switch (status) {
  case CoreStatus::connecting:
  case CoreStatus::switching:
    return s.statusConnecting();
  case CoreStatus::reconnecting:
    return s.statusReconnecting();
  case CoreStatus::connected:
    return s.statusConnected();
  case CoreStatus::disconnecting:
    return s.statusDisconnecting();
  default:
    return s.statusDisconnected();
  }
}

void HomePage::_refresh()
{
  // Everything is read anew and nothing is added to what was there, so any number of calls in a
  // row gives the same page. Only the announcement depends on the call before, through _told.
  const Texts &s = Texts::current();
  NodeLogic *node = _app.nodeLogic();
  const CoreStatus status = node ? node->coreStatus() : CoreStatus::none;
  _rings->setLook(statePicture(status), stateLabel(status));
  _rings->setAccessibleDescription(stateText(status));
  _rings->setPeriodMs(ringPeriodMs(status));
  _traffic->setVisible(status == CoreStatus::connected);
  // A reason is taken only in the connectError state, and the traffic line shows only in the
  // connected one. The two lines are therefore never visible together and can share one place.
  const std::optional<QString> failure = node && status == CoreStatus::connectError ? node->startFailure() : std::nullopt;
  if (failure) _failure->setText(*failure);
  _failure->setVisible(failure.has_value());
  // A new state is told as it comes, whatever has the focus; the page's first look, and the
  // controller learning that no tunnel runs, are not news.
  const bool news = _told && *_told != status && !(*_told == CoreStatus::none && status == CoreStatus::disconnected);
  // Going from connecting to connectError with a reason says the disconnected text, a full stop
  // and the reason. A second notice with the same status says nothing, and neither does the first
  // call, when _told is still empty. From none to connecting is news; only none to disconnected is
  // left out.
  if (news) Announcer::say(this, failure ? s.statusDisconnected() + QStringLiteral(". ") + *failure : stateText(status));
  // Stored even when nothing was said, so that the next call compares with the latest state and
  // not with the last one announced.
  _told = status;
  // Has to follow the failure line's setText, because its size hint depends on the text.
  _placeTrafficLine();

  QString place;
  if (node) {
    // The place is the selected node's name with the controller's description right behind it. A
    // missing part counts as empty, so without a node the pill shows just the network prefix.
    if (node->selectNode()) place = node->selectNode()->name.value_or(QString());
    place += node->desc().value_or(QString());
  }
  _location->setText(s.networkPrefix() + DisplayText::line(BackendI18n::of(place)));
  _location->setAccessibleName(_location->text());
  _location->adjustSize();

  // Without a user controller a default UserResp goes through the same three title functions, so
  // the bar needs no case of its own.
  const UserResp user = _app.userLogic() ? _app.userLogic()->userInfo() : UserResp();
  _membership->setText(Membership::getVipTitle1(user) + Membership::getVipTitle2(user) + Membership::getVipTitle3(user));
  _renew->setText(s.renew());
  _renew->setAccessibleName(s.renew());
  // Comes after the new text is set, as a longer or shorter place name changes the pill's width
  // and so its centred position.
  _placeLocationLine();
}

void HomePage::_onAreaTapped()
{
  if (NodeLogic *node = _app.nodeLogic()) node->press();
}

void HomePage::_onCentreTapped()
{
  // The tap counter gets the time from _clock, which lets a caller of the constructor decide how
  // time passes. Three outcomes follow: the gesture is complete and the log viewer opens, some
  // taps remain and a toast tells how many, or none of the two and the tap passes without a sign.
  const TapCounter::Result result = _taps.tap(_clock());
  if (result.open) {
    _app.ui().toast(Texts::current().enterDebug());
    _app.ui().pushRoute(RouteName::logViewer);
  } else if (result.remaining > 0) {
    _app.ui().toast(Texts::current().tapMoreToLogs(result.remaining));
  }
}

void HomePage::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  _placeLocationLine();
  _placeTrafficLine();
}

void HomePage::_placeTrafficLine()
{
  const HomeStyle style = HomeStyle::standard();
  // The width is the hint's, but leaves trafficRoom free; the height is always the hint's. With a
  // page 400 wide and a room of 40, a hint of 500 is cut to 360 and placed at x = (400 - 360) / 2
  // = 20, while a hint of 200 stays and lands at x = 100.
  const QSize size = _traffic->sizeHint().boundedTo(QSize(width() - Scale::w(style.trafficRoom), _traffic->sizeHint().height()));
  _traffic->resize(size);
  _traffic->move((width() - size.width()) / 2, _rings->geometry().top() + Scale::w(style.trafficTop));
  _traffic->raise();
  // The failure line gets the same treatment whether it is visible or not, so it is already in
  // place when _refresh shows it.
  const QSize failure = _failure->sizeHint().boundedTo(QSize(width() - Scale::w(style.trafficRoom), _failure->sizeHint().height()));
  _failure->setGeometry((width() - failure.width()) / 2, _rings->geometry().top() + Scale::w(style.trafficTop), failure.width(),
                        failure.height());
  _failure->raise();
}

void HomePage::_placeLocationLine()
{
  const QSize size =
      _location->sizeHint().boundedTo(QSize(width() - Scale::w(HomeStyle::standard().pillRoom), _location->sizeHint().height()));
  _location->resize(size);
  const int bottom = _rings->geometry().bottom();
  // Puts the pill's middle on the lower edge of the rings, half of it over the membership bar.
  // With rings from 0 to 599 and a pill 44 high, y is 599 - 22 = 577.
  _location->move((width() - size.width()) / 2, bottom - size.height() / 2);
  // The pill overlaps two siblings, the rings and the bar, and must be above both to be seen and
  // clicked whole.
  _location->raise();
}

QString HomePage::sheetRules()
{
  using AppSheet::px;
  const HomeStyle style = HomeStyle::standard();
  // The words in capitals are placeholders, filled from the list at the end; one added to the text
  // needs its entry there. The selectors depend on object names: renewButton and locationLine are
  // set in this file's constructor. Fonts are not in the sheet, as the widgets get theirs through
  // setFont.
  return AppSheet::toneRule(kBarTone, style.barText) +
         AppSheet::rule(
             QStringLiteral(
                 // The pills: the traffic line over the connect area, the Renew button on the membership bar and the location.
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
                 "QPushButton#locationLine:hover, QPushButton#locationLine:focus { background: PILLHOVER; }"),
             {{"TRAFFICTEXT", AppStyle::css(style.text)},
              {"TRAFFICFILL", AppStyle::css(style.trafficFill)},
              {"TRAFFICROUND", px(style.trafficRadius)},
              {"TRAFFICY", px(style.trafficPadY)},
              {"TRAFFICX", px(style.trafficPadX)},
              {"RENEWTEXT", AppStyle::css(style.buttonText)},
              {"RENEWFILL", AppStyle::css(style.button)},
              {"RENEWHOVER", AppStyle::css(style.buttonHover)},
              {"RENEWROUND", px(style.renewRadius)},
              {"RENEWY", px(style.renewPadY)},
              {"RENEWX", px(style.renewPadX)},
              {"PILLTEXT", AppStyle::css(style.pillText)},
              {"PILLFILL", AppStyle::css(style.pillFill)},
              {"PILLHOVER", AppStyle::css(style.pillHover)},
              {"PILLROUND", px(style.pillRadius)},
              {"PILLY", px(style.pillPadY)},
              {"PILLX", px(style.pillPadX)}});
}
