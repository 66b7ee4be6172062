#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

// The operating system's proxy setting, which a core with a system-proxy inbound points at itself
// while it runs and turns off when it ends. The client keeps the user's own setting (a corporate
// proxy, a PAC address, automatic detection) from before the core and puts it back afterwards.
namespace SystemProxy {
// The setting as it is now, as text that only restore() reads. Empty when this desktop keeps no
// setting the client knows of (no desktop session, none of its tools).
QCoro::Task<QByteArray> snapshot();
// Puts snapshot back if the setting now is what a core leaves: a proxy on loopback at port, or
// no proxy at all (the core turns its proxy off when it ends). Anything else the user chose while
// the core ran, and it stays. Yields whether the setting was written.
QCoro::Task<bool> restore(QByteArray snapshot, int port);
// Points the setting at a proxy on loopback at port, as a core with a system-proxy inbound does
// itself where it runs as the user; for a core that the tunnel service runs as another user, the
// client does it. Yields whether the setting was written.
QCoro::Task<bool> point(int port);
} // namespace SystemProxy
