#pragma once

#include <QString>

// The tray icon's file under the installed assets: an .ico on Windows, where the shell wants
// one, and a PNG elsewhere. The icon says whether the tunnel is up: the application icon while
// connected, the same on a grey tile otherwise.
namespace TrayIconFile {
QString relativePath(bool connected);
}
