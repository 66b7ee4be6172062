#pragma once

#include <QString>

// The tray icon's file under the installed assets: an .ico on Windows, where the shell wants
// one, and a PNG elsewhere.
namespace TrayIconFile {
QString relativePath();
}
