#pragma once

#include <QString>

#include <windows.h>

// Small things the Windows platform code shares.
namespace WinSystem {

// The SID of this process's user as text ("S-1-5-21-…"); empty when it cannot be read.
QString thisUserSid();
// A system error in words, with its number: "Access is denied. (error 5)".
QString systemError(DWORD error);

} // namespace WinSystem
