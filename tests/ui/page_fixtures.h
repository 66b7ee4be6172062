#pragma once

#include <QDateTime>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

#include "model/device_resp.h"
#include "model/user_session_data.h"

// What a page suite and its window suite both build or look up.
namespace PageFixtures {

// The date as the message page shows it, written out here on its own.
inline QString dateText(qint64 ms)
{
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The text of the label of that name below parent; "<no name>" when there is none.
inline QString labelText(QWidget *parent, const char *objectName)
{
  auto *label = parent->findChild<QLabel *>(QLatin1String(objectName));
  return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(objectName));
}

// One of the account's sessions: a device with that number and system.
inline UserSessionData session(std::optional<qint64> eid, const QString &osType)
{
  UserSessionData data;
  DeviceResp device;
  device.eid = eid;
  device.osType = osType;
  data.device = device;
  return data;
}

} // namespace PageFixtures
