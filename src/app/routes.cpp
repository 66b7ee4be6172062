/*
 * Turns a route name into a new page wrapped in the desktop frame. create() first looks the name
 * up in names() and only then walks its chain of comparisons, so a new route needs an entry in
 * both. Each page gets the application state; the frame also gets the route name and the window
 * actions.
 */
#include "app/routes.h"

#include "app/my_app.h"
#include "page/about_page.h"
#include "page/account_page.h"
#include "page/home_page.h"
#include "page/location_page.h"
#include "page/log_viewer_page.h"
#include "page/modify_page.h"
#include "page/pay_page.h"
#include "page/setting_page.h"
#include "page/sign_in_page.h"
#include "page/sign_up_page.h"
#include "page/msg_page.h"
#include "page/share_page.h"
#include "page/vip_page.h"
#include "page/vpn_log_page.h"
#include "ui/pc_layout_view.h"

QStringList Routes::names()
{
  return {QStringLiteral("/signIn"),    QStringLiteral("/signUp"), QStringLiteral("/home"),    QStringLiteral("/msg"),
          QStringLiteral("/location"),  QStringLiteral("/share"),  QStringLiteral("/vip"),     QStringLiteral("/account"),
          QStringLiteral("/pay"),       QStringLiteral("/modify"), QStringLiteral("/setting"), QStringLiteral("/about"),
          QStringLiteral("/logViewer"), QStringLiteral("/vpnLog")};
}

QWidget *Routes::create(const QString &name, MyApp &app)
{
  // An unknown name ends here, before anything is allocated. The comparison is case-sensitive, so
  // "/Home" gives null.
  if (!names().contains(name)) return nullptr;
  // Stays null for a name that is listed in names() but has no branch below, and the frame would
  // then be built around a null page. The fourteen names each have a branch.
  QWidget *page = nullptr;
  if (name == QLatin1String("/home")) {
    page = new HomePage(app.appState());
  } else if (name == QLatin1String("/location")) {
    page = new LocationPage(app.appState());
  } else if (name == QLatin1String("/share")) {
    page = new SharePage(app.appState());
  } else if (name == QLatin1String("/msg")) {
    page = new MsgPage(app.appState());
  } else if (name == QLatin1String("/setting")) {
    page = new SettingPage(app.appState());
  } else if (name == QLatin1String("/about")) {
    page = new AboutPage(app.appState());
  } else if (name == QLatin1String("/logViewer")) {
    page = new LogViewerPage(app.appState());
  } else if (name == QLatin1String("/vpnLog")) {
    page = new VpnLogPage(app.appState());
  } else if (name == QLatin1String("/signIn")) {
    page = new SignInPage(app.appState());
  } else if (name == QLatin1String("/signUp")) {
    page = new SignUpPage(app.appState());
  } else if (name == QLatin1String("/modify")) {
    page = new ModifyPage(app.appState());
  } else if (name == QLatin1String("/account")) {
    page = new AccountPage(app.appState());
  } else if (name == QLatin1String("/vip")) {
    page = new VipPage(app.appState());
  } else if (name == QLatin1String("/pay")) {
    page = new PayPage(app.appState());
  }
  // Nothing is cached: two calls with "/home" give two separate frames, each with its own
  // HomePage.
  return new PCLayoutView(page, name, app.appState(), app.windowActions());
}
