/*
 * Gives the relative path of the tray icon, which differs by connection state.
 */
#include "platform/tray_icon_file.h"

QString TrayIconFile::relativePath(bool connected)
{
  return connected ? QStringLiteral("images/tray.ico") : QStringLiteral("images/tray_off.ico");
}
