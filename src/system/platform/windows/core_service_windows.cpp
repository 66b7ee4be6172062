/*
 * Looks for the tunnel service and makes the core process that talks over its pipe; the listening
 * check and that process take the name from one helper.
 */
#include "platform/core_service.h"

#include <windows.h>

#include "core/pipe_core_process.h"
#include "platform/tunnel_pipe.h"

namespace {

QString pipeName()
{
  // A variable set to nothing counts as unset.
  const QString chosen = qEnvironmentVariable("VELKA_TUNNEL_PIPE");
  return chosen.isEmpty() ? TunnelPipe::serviceName() : chosen;
}

} // namespace

bool CoreService::available()
{
  return TunnelPipe::listening(pipeName());
}

// A stopped service counts too; one that cannot be opened, for whatever reason, reads as absent.
bool CoreService::installed()
{
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return false;
  const QString name = TunnelPipe::serviceName();
  SC_HANDLE service = OpenServiceW(manager, reinterpret_cast<const wchar_t *>(name.utf16()), SERVICE_QUERY_STATUS);
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  // Already closed: only its value is compared.
  return service != nullptr;
}

QString CoreService::startHint()
{
  // (from a command prompt run as an administrator, or the Services console)
  return QStringLiteral("sc start velka-tunnel");
}

std::unique_ptr<CoreProcess> CoreService::process(const QByteArray &configuration)
{
  return std::make_unique<PipeCoreProcess>(pipeName(), configuration);
}
