#include "common/base_url_policy.h"

#include <QHostAddress>

bool BaseUrlPolicy::allows(const QUrl &url)
{
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  // Host names are not trusted to stay on the machine ("localhost" can be anything the
  // resolver says): only an address written as one.
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

bool BaseUrlPolicy::allows(const QString &baseUrl)
{
  return allows(QUrl(baseUrl.trimmed(), QUrl::StrictMode));
}
