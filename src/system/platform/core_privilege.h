#pragma once

#include <QString>

// Whether the core can create its tunnel device: Windows wants an administrator's elevated token,
// Linux CAP_NET_ADMIN in the core's process.
namespace CorePrivilege {
// Windows: whether this process runs elevated (a core of the client's own inherits the token;
// the installed client has the tunnel service instead). Linux: whether the
// core started from coreExecutable will hold CAP_NET_ADMIN: the client runs as root with the
// capability in its bounding set, or passes it on as an ambient capability, or the file carries it
// as a file capability ("setcap cap_net_admin,cap_net_bind_service+ep"). Writes a warning that
// says what is missing when the answer is no.
bool canCreateTunnel(const QString &coreExecutable);
} // namespace CorePrivilege
