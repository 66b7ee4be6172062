#include "core/core_status.h"

QString coreStatusName(CoreStatus status)
{
  switch (status) {
  case CoreStatus::none:
    return QStringLiteral("none");
  case CoreStatus::connecting:
    return QStringLiteral("connecting");
  case CoreStatus::connected:
    return QStringLiteral("connected");
  case CoreStatus::disconnecting:
    return QStringLiteral("disconnecting");
  case CoreStatus::disconnected:
    return QStringLiteral("disconnected");
  case CoreStatus::connectError:
    return QStringLiteral("connectError");
  case CoreStatus::switching:
    return QStringLiteral("switching");
  case CoreStatus::reconnecting:
    return QStringLiteral("reconnecting");
  }
  return QString();
}

QString coreStatusText(CoreStatus status)
{
  return QStringLiteral("CoreStatus.") + coreStatusName(status);
}
