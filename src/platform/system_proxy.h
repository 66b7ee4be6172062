#pragma once

// The operating system's proxy setting, which the core may have pointed at itself.
namespace SystemProxy {
// Turns the user's system proxy off. Returns at once; the change completes in the background.
void clear();
} // namespace SystemProxy
