#include "platform/service_host.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "platform/windows/win_system.h"

namespace {

using WinSystem::systemError;
using WinSystem::thisUserSid;

// The service control manager calls back into C functions: what they need lives here, for the
// one service this process is.
struct HostState
{
  std::wstring name;
  SERVICE_STATUS_HANDLE status = nullptr;
  HANDLE registered = nullptr; // set once the service has its handler, or the dispatcher failed
  HANDLE done = nullptr;       // set by reportStopped
  DWORD exitCode = 0;
  DWORD checkPoint = 0;
  bool underManager = false;
  ServiceHost *host = nullptr;
};
HostState state;


const wchar_t *wide(const QString &text)
{
  return reinterpret_cast<const wchar_t *>(text.utf16());
}

void setStatus(DWORD current, DWORD exitCode = 0, DWORD waitHint = 0)
{
  SERVICE_STATUS status = {};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = current;
  status.dwControlsAccepted = current == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  status.dwServiceSpecificExitCode = exitCode;
  status.dwWaitHint = waitHint;
  status.dwCheckPoint = current == SERVICE_RUNNING || current == SERVICE_STOPPED ? 0 : ++state.checkPoint;
  SetServiceStatus(state.status, &status);
}

// On the dispatcher's thread (a QThread): a stop request is queued to the host's thread.
DWORD WINAPI controlHandler(DWORD control, DWORD, void *, void *)
{
  switch (control) {
  case SERVICE_CONTROL_STOP:
  case SERVICE_CONTROL_SHUTDOWN:
    setStatus(SERVICE_STOP_PENDING, 0, 10000);
    if (ServiceHost *host = state.host) QMetaObject::invokeMethod(host, [host] { Q_EMIT host->stopRequested(); }, Qt::QueuedConnection);
    return NO_ERROR;
  case SERVICE_CONTROL_INTERROGATE:
    return NO_ERROR;
  default:
    return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

// On a thread the manager's dispatcher makes: no Qt here. It lasts as long as the service.
void WINAPI serviceMain(DWORD, wchar_t **)
{
  state.status = RegisterServiceCtrlHandlerExW(state.name.c_str(), controlHandler, nullptr);
  if (!state.status) {
    SetEvent(state.registered);
    return;
  }
  state.underManager = true;
  setStatus(SERVICE_START_PENDING, 0, 10000);
  SetEvent(state.registered);
  WaitForSingleObject(state.done, INFINITE);
  setStatus(SERVICE_STOPPED, state.exitCode);
}

// The manager wants a thread of the process to become its dispatcher, within 30 s of the start;
// the documentation asks for the main thread, where the event loop runs here, and any thread
// serves. StartServiceCtrlDispatcher returns once the service has stopped.
class DispatcherThread : public QThread
{
protected:
  void run() override
  {
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t *>(state.name.c_str()), serviceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) SetEvent(state.registered);
  }
};
DispatcherThread *dispatcher = nullptr;

bool setFolderAccess(const QString &folder, const QString &sddl, QString &why)
{
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wide(sddl), SDDL_REVISION_1, &descriptor, nullptr)) {
    why = systemError(GetLastError());
    return false;
  }
  PACL dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  const QString native = QDir::toNativeSeparators(folder);
  // Protected: nothing inherited from above; the entries pass to everything below.
  const DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t *>(wide(native)), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  if (error != ERROR_SUCCESS) {
    why = QStringLiteral("the access list of %1: %2").arg(native, systemError(error));
    return false;
  }
  return true;
}


bool waitFor(SC_HANDLE service, DWORD wanted)
{
  for (int i = 0; i < 100; ++i) {
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service, &status)) return false;
    if (status.dwCurrentState == wanted) return true;
    Sleep(100);
  }
  return false;
}

} // namespace

ServiceHost::ServiceHost(QString name, QObject *parent) : QObject(parent), _name(std::move(name)) {}

ServiceHost::~ServiceHost()
{
  if (state.host == this) state.host = nullptr;
}

bool ServiceHost::connectToManager()
{
  state.name = _name.toStdWString();
  state.host = this;
  state.registered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  dispatcher = new DispatcherThread;
  dispatcher->start();
  WaitForSingleObject(state.registered, 30000);
  if (!state.underManager) {
    dispatcher->wait();
    delete dispatcher;
    dispatcher = nullptr;
  }
  return state.underManager;
}

void ServiceHost::reportRunning()
{
  if (state.underManager) setStatus(SERVICE_RUNNING);
}

void ServiceHost::reportStopped(int exitCode)
{
  if (!state.underManager) return;
  state.exitCode = DWORD(exitCode);
  SetEvent(state.done);
  if (dispatcher) {
    dispatcher->wait(10000);
    delete dispatcher;
    dispatcher = nullptr;
  }
  state.underManager = false;
}

bool ServiceHost::install(const QString &name, const QString &executable, QString &why)
{
  // SYSTEM and the administrators change what the service runs; the users read and run it.
  const QString folder = QFileInfo(executable).absolutePath();
  if (!setFolderAccess(folder, QStringLiteral("D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"), why)) return false;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    why = QStringLiteral("the service manager: ") + systemError(GetLastError());
    return false;
  }
  const QString binary = QLatin1Char('"') + QDir::toNativeSeparators(executable) + QLatin1Char('"');
  const QString display = QStringLiteral("Velka tunnel");
  SC_HANDLE service = CreateServiceW(manager, wide(name), wide(display), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_NORMAL, wide(binary), nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
    // An update: the same service, pointed at this copy.
    service = OpenServiceW(manager, wide(name), SERVICE_ALL_ACCESS);
    if (service && !ChangeServiceConfigW(service, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, wide(binary), nullptr,
                                         nullptr, nullptr, L"LocalSystem", nullptr, wide(display))) {
      why = QStringLiteral("the service cannot be changed: ") + systemError(GetLastError());
      CloseServiceHandle(service);
      CloseServiceHandle(manager);
      return false;
    }
  }
  if (!service) {
    why = QStringLiteral("the service cannot be made: ") + systemError(GetLastError());
    CloseServiceHandle(manager);
    return false;
  }
  std::wstring description = L"Runs the Velka VPN tunnel for the users signed in to this computer.";
  SERVICE_DESCRIPTIONW text = {description.data()};
  ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &text);
  SC_ACTION actions[] = {{SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_NONE, 0}};
  SERVICE_FAILURE_ACTIONSW failure = {24 * 3600, nullptr, nullptr, 3, actions};
  ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
  bool ok = true;
  if (!StartServiceW(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
    why = QStringLiteral("the service does not start: ") + systemError(GetLastError());
    ok = false;
  } else if (!waitFor(service, SERVICE_RUNNING)) {
    why = QStringLiteral("the service did not come up within 10 s");
    ok = false;
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return ok;
}

bool ServiceHost::uninstall(const QString &name, QString &why)
{
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) {
    why = QStringLiteral("the service manager: ") + systemError(GetLastError());
    return false;
  }
  SC_HANDLE service = OpenServiceW(manager, wide(name), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE);
  if (!service) {
    const DWORD error = GetLastError();
    CloseServiceHandle(manager);
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) return true;
    why = QStringLiteral("the service: ") + systemError(error);
    return false;
  }
  SERVICE_STATUS status = {};
  if (ControlService(service, SERVICE_CONTROL_STOP, &status) || GetLastError() != ERROR_SERVICE_NOT_ACTIVE) waitFor(service, SERVICE_STOPPED);
  bool ok = true;
  if (!DeleteService(service) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
    why = QStringLiteral("the service cannot be removed: ") + systemError(GetLastError());
    ok = false;
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return ok;
}

QString ServiceHost::describe(const QString &name, const QString &folder)
{
  QStringList lines;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, wide(name), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS) : nullptr;
  if (service) {
    DWORD size = 0;
    QueryServiceConfigW(service, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size) + 1, '\0');
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer.data());
    if (QueryServiceConfigW(service, config, size, &size)) {
      lines << QStringLiteral("binary: ") + QString::fromWCharArray(config->lpBinaryPathName);
      lines << QStringLiteral("start: ") + (config->dwStartType == SERVICE_AUTO_START ? QStringLiteral("auto") : QString::number(config->dwStartType));
      lines << QStringLiteral("account: ") + QString::fromWCharArray(config->lpServiceStartName ? config->lpServiceStartName : L"");
    }
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service, &status))
      lines << QStringLiteral("state: ") + (status.dwCurrentState == SERVICE_RUNNING ? QStringLiteral("running") : QString::number(status.dwCurrentState));
    CloseServiceHandle(service);
  } else {
    lines << QStringLiteral("service: none");
  }
  if (manager) CloseServiceHandle(manager);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const QString native = QDir::toNativeSeparators(folder);
  if (GetNamedSecurityInfoW(wide(native), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &descriptor) ==
      ERROR_SUCCESS) {
    wchar_t *text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
      lines << QStringLiteral("folder: ") + QString::fromWCharArray(text);
      LocalFree(text);
    }
    LocalFree(descriptor);
  }
  return lines.join(QLatin1Char('\n'));
}

bool ServiceHost::makePrivateFolder(const QString &folder, QString &why)
{
  if (!QDir(folder).mkpath(QStringLiteral("."))) {
    why = QStringLiteral("the folder cannot be made: ") + QDir::toNativeSeparators(folder);
    return false;
  }
  const QString user = thisUserSid();
  if (user.isEmpty()) {
    why = QStringLiteral("this user's identity cannot be read");
    return false;
  }
  return setFolderAccess(folder, QStringLiteral("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;%1)").arg(user), why);
}
