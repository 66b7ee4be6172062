#include "platform/tunnel_pipe.h"

#include <QLocalSocket>
#include <QTimer>
#include <QWinEventNotifier>

#include <functional>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "platform/windows/win_system.h"

namespace {

using WinSystem::systemError;
using WinSystem::thisUserSid;

QString pipePath(const QString &name)
{
  return QStringLiteral("\\\\.\\pipe\\") + name;
}

// What a client needs: to read and write data, read the pipe's attributes and wait on it. Not
// GENERIC_WRITE: for a pipe that includes FILE_CREATE_PIPE_INSTANCE, which would let any user
// make an instance of the service's pipe and answer its clients.
constexpr DWORD kClientRights = FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;



// The process that the service manager runs as the service, or 0.
DWORD serviceProcess(const QString &service)
{
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return 0;
  SC_HANDLE handle = OpenServiceW(manager, reinterpret_cast<const wchar_t *>(service.utf16()), SERVICE_QUERY_STATUS);
  DWORD pid = 0;
  if (handle) {
    SERVICE_STATUS_PROCESS status = {};
    DWORD size = 0;
    if (QueryServiceStatusEx(handle, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof status, &size) &&
        status.dwCurrentState == SERVICE_RUNNING)
      pid = status.dwProcessId;
    CloseServiceHandle(handle);
  }
  CloseServiceHandle(manager);
  return pid;
}

struct ListenerImpl
{
  std::wstring path;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped = {};
  QWinEventNotifier *notifier = nullptr;
  QTimer *retry = nullptr;          // after an instance could not be made
  std::function<bool()> next;       // makes the instance that waits for the next client
  bool first = true;

  ~ListenerImpl()
  {
    if (pipe != INVALID_HANDLE_VALUE) {
      CancelIo(pipe);
      CloseHandle(pipe);
    }
    if (event) CloseHandle(event);
    if (descriptor) LocalFree(descriptor);
  }
};

} // namespace

namespace TunnelPipe {

QString serviceName()
{
  return QStringLiteral("velka-tunnel");
}

QString open(QLocalSocket &socket, const QString &name)
{
  const std::wstring path = pipePath(name).toStdWString();
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Identification only: the service may learn who connects, never act as them.
    pipe = CreateFileW(path.c_str(), kClientRights, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error != ERROR_PIPE_BUSY) return systemError(error);
    // Every instance is taken for the moment: the service makes the next one.
    WaitNamedPipeW(path.c_str(), 2000);
  }
  if (pipe == INVALID_HANDLE_VALUE) return QStringLiteral("the pipe stays busy");
  if (name == serviceName()) {
    ULONG server = 0;
    const DWORD service = serviceProcess(serviceName());
    if (!GetNamedPipeServerProcessId(pipe, &server) || service == 0 || server != service) {
      CloseHandle(pipe);
      return QStringLiteral("the pipe %1 is not held by the service %2").arg(pipePath(name), serviceName());
    }
  }
  socket.setSocketDescriptor(qintptr(pipe), QLocalSocket::ConnectedState, QIODevice::ReadWrite);
  return {};
}

bool listening(const QString &name)
{
  const std::wstring path = pipePath(name).toStdWString();
  // Fails at once with ERROR_FILE_NOT_FOUND where nobody holds it; times out where every
  // instance is taken.
  return WaitNamedPipeW(path.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT;
}

Listener::Listener(QObject *parent) : QObject(parent) {}

Listener::~Listener()
{
  auto *impl = static_cast<ListenerImpl *>(_impl);
  if (!impl) return;
  // The notifier waits on the event, which goes with the rest.
  delete impl->notifier;
  delete impl->retry;
  delete impl;
}

bool Listener::listen(const QString &name, Access access)
{
  // Windows refuses the first instance where the pipe exists (FILE_FLAG_FIRST_PIPE_INSTANCE);
  // asking first says so plainly, and covers a system that does not keep to the flag (Wine).
  if (listening(name)) {
    _error = QStringLiteral("another program holds ") + pipePath(name);
    return false;
  }
  auto *impl = new ListenerImpl;
  _impl = impl;
  impl->path = pipePath(name).toStdWString();
  // A protected list, nothing inherited: SYSTEM and the administrators have every right;
  // the clients may read and write, not create instances.
  QString owner = QStringLiteral("(A;;GA;;;SY)(A;;GA;;;BA)");
  QString clients = QStringLiteral("IU");
  if (access == Access::thisUser) {
    const QString user = thisUserSid();
    if (user.isEmpty()) {
      _error = QStringLiteral("this user's identity cannot be read");
      return false;
    }
    owner += QStringLiteral("(A;;GA;;;%1)").arg(user);
    clients = user;
  }
  const QString sddl = QStringLiteral("D:P%1(A;;0x%2;;;%3)").arg(owner).arg(kClientRights, 0, 16).arg(clients);
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(reinterpret_cast<const wchar_t *>(sddl.utf16()), SDDL_REVISION_1,
                                                            &impl->descriptor, nullptr)) {
    _error = QStringLiteral("the pipe's access list: ") + systemError(GetLastError());
    return false;
  }
  impl->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  impl->notifier = new QWinEventNotifier(impl->event, this);

  impl->retry = new QTimer(this);
  impl->retry->setInterval(1000);
  impl->retry->setSingleShot(true);
  connect(impl->retry, &QTimer::timeout, this, [impl] {
    if (!impl->next()) impl->retry->start();
  });

  // One instance always waits for the next client.
  const auto handOver = [this, impl] {
    auto *socket = new QLocalSocket(this);
    socket->setSocketDescriptor(qintptr(impl->pipe), QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    impl->pipe = INVALID_HANDLE_VALUE;
    Q_EMIT connected(socket);
  };
  impl->next = [this, impl, handOver]() -> bool {
    while (true) {
      SECURITY_ATTRIBUTES attributes = {sizeof attributes, impl->descriptor, FALSE};
      // The first instance must be the listener's own: a pipe of that name made earlier, by
      // whoever, is not taken over.
      const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (impl->first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
      impl->pipe = CreateNamedPipeW(impl->path.c_str(), open, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                    PIPE_UNLIMITED_INSTANCES, 64 * 1024, 64 * 1024, 0, &attributes);
      if (impl->pipe == INVALID_HANDLE_VALUE) {
        _error = systemError(GetLastError());
        return false;
      }
      impl->first = false;
      ResetEvent(impl->event);
      impl->overlapped = {};
      impl->overlapped.hEvent = impl->event;
      if (ConnectNamedPipe(impl->pipe, &impl->overlapped)) {
        handOver();
        continue;
      }
      const DWORD error = GetLastError();
      if (error == ERROR_IO_PENDING) return true;
      if (error == ERROR_PIPE_CONNECTED) {
        handOver();
        continue;
      }
      // A client that came and went at once: this instance is done, the next one waits.
      CloseHandle(impl->pipe);
      impl->pipe = INVALID_HANDLE_VALUE;
      if (error != ERROR_NO_DATA) {
        _error = systemError(error);
        return false;
      }
    }
  };
  connect(impl->notifier, &QWinEventNotifier::activated, this, [impl, handOver] {
    if (impl->pipe == INVALID_HANDLE_VALUE) return;
    DWORD bytes = 0;
    if (GetOverlappedResult(impl->pipe, &impl->overlapped, &bytes, FALSE)) {
      handOver();
    } else {
      CloseHandle(impl->pipe);
      impl->pipe = INVALID_HANDLE_VALUE;
    }
    if (!impl->next()) impl->retry->start();
  });
  return impl->next();
}

} // namespace TunnelPipe
