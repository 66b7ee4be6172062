#pragma once

#include <QString>
#include <QStringList>

// The names of the window's routes: each written once, here, for every layer that names one
// (a controller that resets the stack to the home page, a page that opens another).
namespace RouteName {

inline const QString signIn = QStringLiteral("/signIn");
inline const QString signUp = QStringLiteral("/signUp");
inline const QString home = QStringLiteral("/home");
inline const QString msg = QStringLiteral("/msg");
inline const QString location = QStringLiteral("/location");
inline const QString share = QStringLiteral("/share");
inline const QString vip = QStringLiteral("/vip");
inline const QString account = QStringLiteral("/account");
inline const QString pay = QStringLiteral("/pay");
inline const QString modify = QStringLiteral("/modify");
inline const QString setting = QStringLiteral("/setting");
inline const QString about = QStringLiteral("/about");
inline const QString logViewer = QStringLiteral("/logViewer");
inline const QString vpnLog = QStringLiteral("/vpnLog");

} // namespace RouteName
