#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CoreProcess;

// The tunnel service: a program of the package's that runs the core with the tunnel's privilege
// for the client, which runs as the user. Linux: velka-tunnel on the system bus (or, for a
// development run and the tests, on the bus that VELKA_TUNNEL_BUS names: "session", or a bus
// address; or a pipe of the user's own that VELKA_TUNNEL_PIPE names). Windows: velka-tunnel.exe,
// a service of the service control manager, on the named pipe "velka-tunnel" (or the one that
// VELKA_TUNNEL_PIPE names, for a development run and the tests).
namespace CoreService {
// Whether the service is there to ask.
bool available();
// Whether this system has the service installed (its unit), running or not.
bool installed();
// What starts the installed service, for the user ("sudo systemctl start velka-tunnel").
QString startHint();
// A run of the core by the service with configuration (UTF-8 JSON text, which the service checks
// before the core sees it). None where there is no service.
std::unique_ptr<CoreProcess> process(const QByteArray &configuration);
} // namespace CoreService
