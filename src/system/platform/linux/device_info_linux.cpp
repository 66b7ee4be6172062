/*
 * Fills the device description from QSysInfo, apart from the fixed system name; a product version
 * reported as unknown becomes an empty string.
 */
#include "platform/device_info.h"

#include <QSysInfo>

DeviceInfo::Description DeviceInfo::read()
{
  Description d;
  d.computerName = QSysInfo::machineHostName();
  d.productName = QSysInfo::prettyProductName();
  d.displayVersion = QSysInfo::productVersion() == QLatin1String("unknown") ? QString() : QSysInfo::productVersion();
  d.machineId = QString::fromLatin1(QSysInfo::machineUniqueId()); // /etc/machine-id
  d.osName = QStringLiteral("Linux");
  return d;
}
