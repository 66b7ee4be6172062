/*
 * Accepts a URL only when it is valid, http or https, and names a host.
 */
#include "text/web_address.h"

bool WebAddress::isWeb(const QUrl &url)
{
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}
