#pragma once

#include <QString>

// What the platform says about this computer.
namespace DeviceInfo {

struct Description
{
  QString computerName;
  QString productName;    // e.g. "Windows 11 Pro"
  QString displayVersion; // e.g. "23H2"; empty when the system has none
  QString machineId;      // stable per installation of the system; empty when unknown
  QString osName = QStringLiteral("Windows"); // "Linux" on Linux: brand, osName and osType say what runs
};

Description read();

// Windows 11 kept the registry's product name of Windows 10 ("Windows 10 Pro"): its build number
// (22000 and up) is what tells them apart. Any other name, or an unknown build (0), is kept.
QString windowsProductName(const QString &registryName, int buildNumber);

} // namespace DeviceInfo
