#include "ui/frame/window_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "ui/frame/bar_style.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/frame/menu_column_style.h"
#include "ui/frame/menu_item_style.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/top_bar_view.h"
#include "ui/frame/user_card_style.h"
#include "ui/frame/user_card_view.h"
#include "ui/frame/window_button.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/ui_host.h"

namespace {

// The menu column: the vertical brand gradient.
class MenuColumn : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Vertical));
  }
};

QString text(const std::optional<QString> &value)
{
  return value.value_or(QString());
}

} // namespace

WindowFrame::WindowFrame(QWidget *page, const QString &routeName, PageContext &app, WindowButtons::Actions windowActions, QWidget *parent)
    : QWidget(parent), _app(app), _page(page), _routeName(routeName),
      _topBar(new TopBarView(
          std::move(windowActions), [this] { _openSupport(); }, BarStyle::topBar(), this))
{
  setObjectName(QStringLiteral("pcLayout"));
  // No focus proxy to the page: Tab coming round to the frame would jump into the page and skip
  // the top bar and the menu. The navigator puts the focus into the page itself.
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(_topBar);

  auto *body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  QWidget *menu = buildMenu();
  body->addWidget(menu);
  _page->setParent(this);
  _page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  body->addWidget(_page, 1);
  outer->addLayout(body, 1);
  _topBar->raise(); // its shadow falls over the menu and the page
  // The page's title for a screen reader: its bar's, else its own name, else its menu item's.
  if (auto *bar = page->findChild<GradientAppBar *>()) {
    setAccessibleName(bar->title());
  } else if (!page->accessibleName().isEmpty()) {
    setAccessibleName(page->accessibleName());
  } else {
    for (MenuItemView *item : std::as_const(_items)) {
      if (item->isSelected()) setAccessibleName(item->text());
    }
  }

  // Reading order for Tab: the top bar, the menu, then the page, as they were made and placed.
  // setTabOrder is not used: with a page whose focus goes to a field inside a box (a focus
  // proxy), Qt 6.4 moved the field alone and Tab went round the page's form without the rest.

  if (UserLogic *user = _app.userLogic()) connect(user, &UserLogic::userInfoChanged, this, &WindowFrame::_refreshUser);
  if (MessageCenter *messages = _app.messageCenter()) connect(messages, &MessageCenter::unreadChanged, this, &WindowFrame::_refreshDot);
  _refreshUser();
  _refreshDot();
}

QWidget *WindowFrame::buildMenu()
{
  auto *menu = new MenuColumn(this);
  menu->setObjectName(QStringLiteral("menuColumn"));
  menu->setFixedWidth(Scale::w(220));
  const MenuColumnStyle look = MenuColumnStyle::standard();
  AppStyle::applyShadow(menu, look.shadow);
  auto *column = new QVBoxLayout(menu);
  column->setContentsMargins(0, 0, 0, Scale::w(12));
  column->setSpacing(0);

  _userCard = new UserCardView(UserCardStyle::standard(), menu);
  connect(_userCard, &UserCardView::clicked, this, [this] {
    const bool signedIn = _app.userLogic() && _app.userLogic()->isSignedIn();
    _app.ui().pushRoute(signedIn ? RouteName::account : RouteName::signIn);
  });
  connect(_userCard, &UserCardView::copyRequested, this, [this] {
    const std::optional<qint64> eid = _app.userLogic() ? _app.userLogic()->userInfo().eid : std::nullopt;
    _app.ui().setClipboard(eid ? QString::number(*eid) : QString());
    _app.ui().toast(Texts::current().copySuccess());
  });
  column->addWidget(_userCard);

  auto *divider = new QWidget(menu);
  divider->setFixedHeight(1);
  AppStyle::fillBackground(divider, look.divider);
  column->addWidget(divider);
  column->addSpacing(Scale::w(10));

  const Texts &s = Texts::current();
  struct Item
  {
    const char *type;
    QString text;
    const char *image;
  };
  // The toolkit has no symbol set of its own here: the feedback item's outlined symbol is ours.
  const Item items[] = {
      {"home", s.menuHome(), "icon_m"},          {"location", s.menuLocation(), "icon_speed"}, {"share", s.menuShare(), "icon_gift"},
      {"msg", s.menuMsg(), "icon_msg"},          {"service", s.menuService(), "icon_service"}, {"log", s.menuLog(), "icon_feedback"},
      {"setting", s.settings(), "icon_setting"}, {"about", s.aboutUs(), "icon_about"},
  };
  auto *itemBox = new QVBoxLayout();
  itemBox->setContentsMargins(Scale::w(12), 0, Scale::w(12), 0);
  itemBox->setSpacing(Scale::w(2));
  for (const Item &item : items) {
    MenuItemView *view = funcItemView(QLatin1String(item.type), item.text, QLatin1String(item.image));
    itemBox->addWidget(view);
    _items << view;
  }
  column->addLayout(itemBox);
  column->addStretch(1);
  return menu;
}

QString WindowFrame::sheetRules()
{
  return TopBarView::sheetRules() + GradientAppBar::sheetRules() + UserCardView::sheetRules();
}

MenuItemView *WindowFrame::funcItemView(const QString &type, const QString &text, const QString &image)
{
  const bool selected = _getRouteFromType(type) == _routeName;
  auto *view = new MenuItemView(type, text, image, selected, MenuItemStyle::standard(), this);
  // The items that open a page are the window's page tabs, the one shown selected; Support
  // opens the browser and stays a button.
  if (!_getRouteFromType(type).isEmpty()) AccessibleRoles::setChoice(view, QAccessible::PageTab, selected);
  connect(view, &MenuItemView::clicked, this, [this, type] { _onTap(type); });
  return view;
}

MenuItemView *WindowFrame::menuItem(const QString &type) const
{
  for (MenuItemView *item : _items) {
    if (item->type() == type) return item;
  }
  return nullptr;
}

QString WindowFrame::_getRouteFromType(const QString &type)
{
  static const QHash<QString, QString> routes = {
      {QStringLiteral("home"), RouteName::home},   {QStringLiteral("location"), RouteName::location},
      {QStringLiteral("share"), RouteName::share}, {QStringLiteral("msg"), RouteName::msg},
      {QStringLiteral("log"), RouteName::vpnLog},  {QStringLiteral("setting"), RouteName::setting},
      {QStringLiteral("about"), RouteName::about},
  };
  return routes.value(type);
}

void WindowFrame::_onTap(const QString &type)
{
  const QString route = _getRouteFromType(type);
  if (!route.isEmpty() && route == _routeName) {
    // The page shown: no history entry. Messages opened some other way (the announcement) still
    // carry the unread mark: pressing them marks them seen and loads the list, as opening does.
    if (type == QLatin1String("msg")) {
      if (MessageCenter *messages = _app.messageCenter(); messages && messages->hasNewMessage()) {
        messages->toMessage();
        messages->getMessageList();
      }
    }
    return;
  }
  if (type == QLatin1String("service")) {
    _openSupport();
    return;
  }
  if (type == QLatin1String("msg")) {
    // Marks the messages as seen first, so the dot is gone when the page opens.
    if (MessageCenter *messages = _app.messageCenter()) messages->toMessage();
  }
  _app.ui().replaceRoute(route);
}

void WindowFrame::_openSupport()
{
  // An empty address leaves "/service", which the browser launch refuses: nothing happens.
  const QString address = _app.baseUrlCheck() ? _app.baseUrlCheck()->configData().openAdAddress : QString();
  _app.ui().openUrl(QUrl(address + QStringLiteral("/service")));
}

void WindowFrame::_refreshUser()
{
  UserLogic *logic = _app.userLogic();
  const UserResp user = logic ? logic->userInfo() : UserResp();
  const QString eid = user.eid ? QString::number(*user.eid) : QString();
  _userCard->setUser(logic && logic->isSignedIn(), DisplayText::line(text(user.username)), eid);
}

void WindowFrame::_refreshDot()
{
  const bool dot = _app.messageCenter() && _app.messageCenter()->hasNewMessage();
  if (MenuItemView *item = menuItem(QStringLiteral("msg"))) item->setDot(dot);
}
