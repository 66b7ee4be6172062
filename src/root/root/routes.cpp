/*
 * Finds a route name in one constant table and builds its page inside a WindowFrame. A row pairs
 * the name with an instance of the make template, so a new row is enough for names() and create()
 * to know a route. Style rules are not in the table: sheetRules() joins them by hand, and a page
 * that gains rules has to be added there too.
 */
#include "root/routes.h"

#include <algorithm>
#include <iterator>

#include "page/about_page.h"
#include "page/account_page.h"
#include "page/credentials_page.h"
#include "page/home_page.h"
#include "page/location_page.h"
#include "page/log_viewer_page.h"
#include "page/modify_page.h"
#include "page/msg_page.h"
#include "page/pay_page.h"
#include "page/report_dialog.h"
#include "page/setting_page.h"
#include "page/share_page.h"
#include "page/sign_in_page.h"
#include "page/sign_up_page.h"
#include "page/vip_page.h"
#include "page/vpn_log_page.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"

namespace {

struct Route
{
  const QString &name;
  QWidget *(*make)(PageContext &app);
};

// Whatever the page type, the instance has the same signature, which lets one plain function
// pointer in Route hold it.
template<class Page> QWidget *make(PageContext &app)
{
  return new Page(app);
}

// The one list of routes, in the order names() gives them.
const Route kRoutes[] = {
    {RouteName::signIn, make<SignInPage>},
    {RouteName::signUp, make<SignUpPage>},
    {RouteName::home, make<HomePage>},
    {RouteName::msg, make<MsgPage>},
    {RouteName::location, make<LocationPage>},
    {RouteName::share, make<SharePage>},
    {RouteName::vip, make<VipPage>},
    {RouteName::account, make<AccountPage>},
    {RouteName::pay, make<PayPage>},
    {RouteName::modify, make<ModifyPage>},
    {RouteName::setting, make<SettingPage>},
    {RouteName::about, make<AboutPage>},
    {RouteName::logViewer, make<LogViewerPage>},
    {RouteName::vpnLog, make<VpnLogPage>},
};

} // namespace

QStringList Routes::names()
{
  QStringList list;
  for (const Route &route : kRoutes)
    list << route.name;
  return list;
}

QWidget *Routes::create(const QString &name, PageContext &app, const WindowButtons::Actions &windowActions)
{
  const auto found = std::find_if(std::begin(kRoutes), std::end(kRoutes), [&name](const Route &route) { return route.name == name; });
  // The match is exact, case included, and an unknown name returns before a page or a frame is
  // built.
  if (found == std::end(kRoutes)) return nullptr;
  return new WindowFrame(found->make(app), name, app, windowActions);
}

// Where two rules are equally specific, Qt lets the later one win, so the order of the parts
// matters.
QString Routes::sheetRules()
{
  // The report dialog is the two log pages'. A page without rules of its own is not listed.
  return WindowFrame::sheetRules() + ReportDialog::sheetRules() + CredentialsPage::sheetRules() + HomePage::sheetRules() +
         MsgPage::sheetRules() + LocationPage::sheetRules() + VipPage::sheetRules() + AccountPage::sheetRules() +
         SettingPage::sheetRules() + AboutPage::sheetRules() + LogViewerPage::sheetRules() + VpnLogPage::sheetRules();
}
