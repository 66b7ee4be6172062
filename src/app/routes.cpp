#include "app/routes.h"

#include "app/my_app.h"
#include "l10n/s.h"
#include "page/about_page.h"
#include "page/home_page.h"
#include "page/location_page.h"
#include "page/log_viewer_page.h"
#include "page/msg_page.h"
#include "page/setting_page.h"
#include "page/share_page.h"
#include "page/vpn_log_page.h"
#include "ui/pc_layout_view.h"
#include "ui/placeholder_page.h"

QStringList Routes::names()
{
  return {QStringLiteral("/signIn"),    QStringLiteral("/signUp"), QStringLiteral("/home"),    QStringLiteral("/msg"),
          QStringLiteral("/location"),  QStringLiteral("/share"),  QStringLiteral("/vip"),     QStringLiteral("/account"),
          QStringLiteral("/pay"),       QStringLiteral("/modify"), QStringLiteral("/setting"), QStringLiteral("/about"),
          QStringLiteral("/logViewer"), QStringLiteral("/vpnLog")};
}

QString Routes::title(const QString &name)
{
  const S &s = S::current();
  static const QHash<QString, QString (S::*)() const> titles = {
      {QStringLiteral("/signIn"), &S::sign},
      {QStringLiteral("/signUp"), &S::reg},
      {QStringLiteral("/home"), &S::menuHome},
      {QStringLiteral("/msg"), &S::menuMsg},
      {QStringLiteral("/location"), &S::menuLocation},
      {QStringLiteral("/share"), &S::menuShare},
      {QStringLiteral("/vip"), &S::vip},
      {QStringLiteral("/account"), &S::username},
      {QStringLiteral("/pay"), &S::pay},
      {QStringLiteral("/modify"), &S::modifyPassword},
      {QStringLiteral("/setting"), &S::settings},
      {QStringLiteral("/about"), &S::aboutUs},
      {QStringLiteral("/logViewer"), &S::debugLogTitle},
      {QStringLiteral("/vpnLog"), &S::menuLog},
  };
  const auto text = titles.value(name);
  return text ? (s.*text)() : QString();
}

QWidget *Routes::create(const QString &name, MyApp &app)
{
  if (!names().contains(name)) return nullptr;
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
  } else {
    // The change-password and pay pages put a header bar with a back arrow above their content.
    const bool appBar = name == QLatin1String("/modify") || name == QLatin1String("/pay");
    page = new PlaceholderPage(title(name), appBar);
  }
  return new PCLayoutView(page, name, app.appState(), app.windowActions());
}
