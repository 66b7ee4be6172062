#pragma once

#include <QString>

// The tunnel service on D-Bus, as its program (velka-tunnel) and the client speak it. The
// service runs the core as root; the client runs as the user and asks it over the bus.
//   Start(s configuration) -> t  checks the configuration and starts the core with it; replies
//                               once the core's process runs (the client waits for its started
//                               line) with the run's number, which its signals carry
//   Stop()                      ends the core (SIGTERM, SIGKILL after 2 s); replies once it ended
//   State() -> s                "idle", "running" (a core of the caller's) or "busy" (another's)
//   Version() -> s              the service's version
//   signal Output(t run, s stream, ay data)
//                               a chunk of the core's "stdout" or "stderr", sent to the client
//                               that started it alone
//   signal Ended(t run, i code, b crashed)
//                               the core ended (asked or not), sent to that client alone
// The core belongs to the client that started it: another client is refused while it runs, and
// it is ended when that client leaves the bus.
namespace TunnelBus {
inline const QString service = QStringLiteral("net.velka.Tunnel");
inline const QString path = QStringLiteral("/net/velka/Tunnel");
inline const QString interface = QStringLiteral("net.velka.Tunnel1");
// The polkit action a caller on the system bus needs.
inline const QString connectAction = QStringLiteral("net.velka.tunnel.connect");

// Errors, each with a message that says why.
inline const QString refused = QStringLiteral("net.velka.Tunnel1.Error.Refused");           // the configuration
inline const QString notAuthorized = QStringLiteral("net.velka.Tunnel1.Error.NotAuthorized"); // the caller
inline const QString busy = QStringLiteral("net.velka.Tunnel1.Error.Busy");                   // another client's core runs
inline const QString failed = QStringLiteral("net.velka.Tunnel1.Error.Failed");               // the core could not be started
} // namespace TunnelBus
