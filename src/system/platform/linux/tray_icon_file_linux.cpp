/*
 * Maps the connection state to one of two fixed PNG paths.
 */
#include "platform/tray_icon_file.h"

QString TrayIconFile::relativePath(bool connected)
{
  return connected ? QStringLiteral("images/tray.png") : QStringLiteral("images/tray_off.png");
}
