#include "platform/tray_icon_file.h"

QString TrayIconFile::relativePath()
{
  return QStringLiteral("images/tray.ico");
}
