#include "platform/system_proxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <windows.h>
#include <wininet.h>

#include "platform/core_log.h"

namespace {

// The LAN settings (pszConnection null), which the core changes: the proxy kind flags, the
// proxy server, its bypass list and the PAC address.
struct Setting
{
  // Stays direct until read() or restore() fills it in.
  DWORD flags = PROXY_TYPE_DIRECT;
  QString server;
  QString bypass;
  QString autoConfigUrl;
};

// Copies a string that WinINet allocated and frees the original, so the pointer must not be used
// afterwards. Null, an option that is not set, gives an empty text.
QString takeText(LPWSTR text)
{
  if (!text) return {};
  const QString value = QString::fromWCharArray(text);
  GlobalFree(text);
  return value;
}

// Fills the setting only after the whole query has succeeded; on failure it is left untouched.
bool read(Setting &setting)
{
  INTERNET_PER_CONN_OPTIONW options[4] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
  INTERNET_PER_CONN_OPTION_LISTW list = {};
  list.dwSize = sizeof(list);
  list.pszConnection = nullptr;
  list.dwOptionCount = 4;
  list.pOptions = options;
  DWORD size = sizeof(list);
  if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    qCWarning(lcCore) << "the system proxy setting cannot be read, error" << GetLastError();
    return false;
  }
  setting.flags = options[0].Value.dwValue;
  setting.server = takeText(options[1].Value.pszValue);
  setting.bypass = takeText(options[2].Value.pszValue);
  setting.autoConfigUrl = takeText(options[3].Value.pszValue);
  return true;
}

bool write(const Setting &setting)
{
  // pszValue wants writable text, hence these copies. They must live until InternetSetOptionW
  // returns, because the options only point into them.
  std::wstring server = setting.server.toStdWString();
  std::wstring bypass = setting.bypass.toStdWString();
  std::wstring autoConfigUrl = setting.autoConfigUrl.toStdWString();
  INTERNET_PER_CONN_OPTIONW options[4] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[0].Value.dwValue = setting.flags;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[1].Value.pszValue = server.data();
  options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[2].Value.pszValue = bypass.data();
  options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
  options[3].Value.pszValue = autoConfigUrl.data();
  INTERNET_PER_CONN_OPTION_LISTW list = {};
  list.dwSize = sizeof(list);
  list.pszConnection = nullptr;
  list.dwOptionCount = 4;
  list.pOptions = options;
  if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list))) {
    qCWarning(lcCore) << "the system proxy setting was not put back, error" << GetLastError();
    return false;
  }
  // Running programs read the setting again only when told that it changed.
  InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
  return true;
}

// "127.0.0.1:2080", or per scheme "http=127.0.0.1:2080;https=127.0.0.1:2080".
bool isLoopbackAt(const QString &server, int port)
{
  const QStringList entries = server.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // No entry at all is not a match; beyond that, a single entry with another host or port makes
  // the whole server text foreign.
  if (entries.isEmpty()) return false;
  for (QString entry : entries) {
    entry = entry.section(QLatin1Char('='), -1).trimmed();
    // The last colon, so that "[::1]:2080" splits into "[::1]" and "2080". Without a colon the
    // index is -1, which the test below rejects.
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    const QString host = entry.left(colon);
    if (colon <= 0 || entry.mid(colon + 1) != QString::number(port)) return false;
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") && host != QLatin1String("[::1]")) return false;
  }
  return true;
}

} // namespace

QCoro::Task<QByteArray> SystemProxy::snapshot()
{
  Setting setting;
  if (!read(setting)) co_return QByteArray();
  const QJsonObject object{{QStringLiteral("flags"), qint64(setting.flags)},
                           {QStringLiteral("server"), setting.server},
                           {QStringLiteral("bypass"), setting.bypass},
                           {QStringLiteral("autoConfigUrl"), setting.autoConfigUrl}};
  co_return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QCoro::Task<bool> SystemProxy::restore(QByteArray snapshot, int port)
{
  const QJsonObject object = QJsonDocument::fromJson(snapshot).object();
  // Covers an empty snapshot and text that is not a JSON object: nothing is written.
  if (object.isEmpty()) co_return false;
  Setting now;
  if (!read(now)) co_return false;
  // What the core leaves: its proxy on loopback, or direct once it has turned its proxy off.
  const bool cores = now.flags == PROXY_TYPE_DIRECT || ((now.flags & PROXY_TYPE_PROXY) && isLoopbackAt(now.server, port));
  // The comparison with direct is exact: direct plus a PAC address or auto-detection counts as
  // somebody else's change.
  if (!cores) {
    qCInfo(lcCore) << "the system proxy setting was changed while the core ran; it stays as it is";
    co_return false;
  }
  Setting before;
  before.flags = DWORD(object.value(QStringLiteral("flags")).toInteger(PROXY_TYPE_DIRECT));
  before.server = object.value(QStringLiteral("server")).toString();
  before.bypass = object.value(QStringLiteral("bypass")).toString();
  before.autoConfigUrl = object.value(QStringLiteral("autoConfigUrl")).toString();
  co_return write(before);
}

QCoro::Task<bool> SystemProxy::point(int port)
{
  Setting setting;
  setting.flags = PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY;
  setting.server = QStringLiteral("127.0.0.1:%1").arg(port);
  setting.bypass = QStringLiteral("<local>");
  co_return write(setting);
}
