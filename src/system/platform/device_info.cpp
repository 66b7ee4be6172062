#include "platform/device_info.h"

QString DeviceInfo::windowsProductName(const QString &registryName, int buildNumber)
{
  static const QString ten = QStringLiteral("Windows 10");
  if (buildNumber < 22000 || !registryName.startsWith(ten)) return registryName;
  // "Windows 10" followed by nothing or by an edition: not "Windows 100".
  if (registryName.size() > ten.size() && registryName.at(ten.size()) != QLatin1Char(' ')) return registryName;
  return QStringLiteral("Windows 11") + registryName.mid(ten.size());
}
