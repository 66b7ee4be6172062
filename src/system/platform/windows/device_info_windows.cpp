#include "platform/device_info.h"

#include <QSettings>
#include <QSysInfo>

#include <windows.h>

DeviceInfo::Description DeviceInfo::read()
{
  Description d;
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  d.computerName = GetComputerNameW(name, &size) ? QString::fromWCharArray(name, int(size)) : QSysInfo::machineHostName();
  const QSettings version(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), QSettings::NativeFormat);
  // CurrentBuildNumber, not GetVersionEx: the registry is not subject to the version lie that
  // Windows tells programs without a compatibility manifest.
  bool known = false;
  int build = version.value(QStringLiteral("CurrentBuildNumber")).toString().toInt(&known);
  if (!known) build = QSysInfo::kernelVersion().section(QLatin1Char('.'), 2, 2).toInt();
  d.productName = windowsProductName(version.value(QStringLiteral("ProductName")).toString(), build);
  d.displayVersion = version.value(QStringLiteral("DisplayVersion")).toString();
  d.machineId = QString::fromLatin1(QSysInfo::machineUniqueId()); // MachineGuid
  return d;
}
