#include "platform/login_start.h"
#include "platform/windows/login_task.h"
#include "platform/windows/win_system.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <windows.h>

#include <oleauto.h>
#include <sddl.h>
#include <taskschd.h>
#include <wrl/client.h>

// The client runs as the user (the tunnel service holds the privilege), so the user's Run key
// starts it at sign-in, as it does every such program; Task Manager's Startup tab lists it and
// turns it off there (Explorer's StartupApproved\Run: a value whose first byte is odd is off).
// Earlier versions, which asked for administrator rights, registered a task of the Task
// Scheduler instead ("Velka VPN at logon (<SID>)"): it still reads as the entry while there is
// no Run value, and turning the switch either way removes it.

using Microsoft::WRL::ComPtr;

namespace {

// A BSTR that frees itself.
class Bstr
{
public:
  Bstr() = default;
  explicit Bstr(const QString &text) : _text(SysAllocString(reinterpret_cast<const OLECHAR *>(text.utf16()))) {}
  ~Bstr() { SysFreeString(_text); }
  Bstr(const Bstr &) = delete;
  Bstr &operator=(const Bstr &) = delete;
  BSTR get() const { return _text; }
  BSTR *out()
  {
    SysFreeString(_text);
    _text = nullptr;
    return &_text;
  }
  QString text() const { return _text ? QString::fromWCharArray(_text, int(SysStringLen(_text))) : QString(); }

private:
  BSTR _text = nullptr;
};

// COM on this thread for as long as it lives. The GUI thread has it already (Qt starts OLE
// there); another apartment model on the thread is used as it is.
class ComScope
{
public:
  ComScope() : _result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope()
  {
    if (SUCCEEDED(_result)) CoUninitialize();
  }
  ComScope(const ComScope &) = delete;
  ComScope &operator=(const ComScope &) = delete;
  bool usable() const { return SUCCEEDED(_result) || _result == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return _result; }

private:
  HRESULT _result;
};

QString hresultText(HRESULT result)
{
  return QStringLiteral("%1 (0x%2)").arg(qt_error_string(int(result)).trimmed()).arg(quint32(result), 8, 16, QLatin1Char('0'));
}


QString taskName()
{
  return QStringLiteral("Velka VPN at logon (%1)").arg(WinSystem::thisUserSid());
}

// The arguments, each quoted when it holds a space.
QString argumentLine(const QStringList &arguments)
{
  QStringList quoted;
  for (const QString &argument : arguments)
    quoted << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
  return quoted.join(QLatin1Char(' '));
}

// The program's path in quotes (a path may hold spaces; it cannot hold a quote), then the
// arguments as the task holds them.
QString commandLine(const QString &path, const QString &arguments)
{
  QString command = QLatin1Char('"') + path + QLatin1Char('"');
  if (!arguments.isEmpty()) command += QLatin1Char(' ') + arguments;
  return command;
}

} // namespace

LoginStart::Entry LoginTask::read(const QString &text)
{
  LoginStart::Entry entry;
  bool enabled = true;
  QString program;
  QString arguments;
  QXmlStreamReader xml(text);
  QStringList path;
  bool inFirstExec = false;
  bool execSeen = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      path << xml.name().toString();
      const QString where = path.join(QLatin1Char('/'));
      if (where == QLatin1String("Task/Actions/Exec") && !execSeen) {
        inFirstExec = true;
        execSeen = true;
      } else if (where == QLatin1String("Task/Settings/Enabled")) {
        enabled = xml.readElementText().trimmed() != QLatin1String("false");
        path.removeLast();
      } else if (inFirstExec && where == QLatin1String("Task/Actions/Exec/Command")) {
        program = xml.readElementText().trimmed();
        path.removeLast();
      } else if (inFirstExec && where == QLatin1String("Task/Actions/Exec/Arguments")) {
        arguments = xml.readElementText().trimmed();
        path.removeLast();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (path.join(QLatin1Char('/')) == QLatin1String("Task/Actions/Exec")) inFirstExec = false;
      if (!path.isEmpty()) path.removeLast();
    }
  }
  if (xml.hasError()) {
    entry.problem = QStringLiteral("its XML cannot be read (%1)").arg(xml.errorString());
    return entry;
  }
  if (program.isEmpty()) {
    entry.problem = QStringLiteral("it runs no program");
    return entry;
  }
  entry.command = commandLine(program, arguments);
  entry.enabled = enabled;
  return entry;
}

namespace {

// The root folder of the local Task Scheduler, or why it cannot be had.
HRESULT rootFolder(ComPtr<ITaskFolder> &folder)
{
  ComPtr<ITaskService> service;
  HRESULT result = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                    reinterpret_cast<void **>(service.GetAddressOf()));
  if (FAILED(result)) return result;
  VARIANT none;
  VariantInit(&none);
  result = service->Connect(none, none, none, none);
  if (FAILED(result)) return result;
  const Bstr root(QStringLiteral("\\"));
  return service->GetFolder(root.get(), folder.GetAddressOf());
}

bool isMissing(HRESULT result)
{
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

QString taskLocation()
{
  return QStringLiteral("the Task Scheduler's task \\%1").arg(taskName());
}

QString failure(const char *what, HRESULT result)
{
  return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), taskLocation(), hresultText(result));
}


LoginStart::Entry readTask()
{
  LoginStart::Entry entry;
  const ComScope com;
  if (!com.usable()) {
    entry.problem = failure("cannot read", com.result());
    return entry;
  }
  ComPtr<ITaskFolder> folder;
  HRESULT result = rootFolder(folder);
  ComPtr<IRegisteredTask> task;
  const Bstr name(taskName());
  if (SUCCEEDED(result)) result = folder->GetTask(name.get(), task.GetAddressOf());
  if (isMissing(result)) return entry;
  if (FAILED(result)) {
    entry.problem = failure("cannot read", result);
    return entry;
  }
  // The task as the Task Scheduler keeps it, in its XML: whether it runs (its settings' Enabled,
  // which the Task Scheduler's "Disable" and "schtasks /change /disable" turn off; true when
  // absent) and the program of its first action.
  Bstr xml;
  result = task->get_Xml(xml.out());
  if (FAILED(result)) {
    entry.problem = failure("cannot read", result);
    return entry;
  }
  entry = LoginTask::read(xml.text());
  if (!entry.problem.isEmpty()) entry.problem = taskLocation() + QStringLiteral(": ") + entry.problem;
  return entry;
}

QString removeTask()
{
  const ComScope com;
  if (!com.usable()) return failure("cannot remove", com.result());
  ComPtr<ITaskFolder> folder;
  HRESULT result = rootFolder(folder);
  if (FAILED(result)) return failure("cannot remove", result);
  const Bstr name(taskName());
  result = folder->DeleteTask(name.get(), 0);
  if (FAILED(result) && !isMissing(result)) return failure("cannot remove", result);
  return {};
}

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t kValue[] = L"Velka";

QString registryError(const char *what, LSTATUS status)
{
  return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), LoginStart::location(), qt_error_string(int(status)).trimmed());
}

} // namespace

QString LoginStart::location()
{
  return QStringLiteral("the registry value HKEY_CURRENT_USER\\%1\\%2").arg(QString::fromWCharArray(kRunKey), QString::fromWCharArray(kValue));
}

LoginStart::Entry LoginStart::read()
{
  Entry entry;
  DWORD size = 0;
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return readTask();
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (status == ERROR_SUCCESS)
    status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, text.data(), &size);
  if (status != ERROR_SUCCESS) {
    entry.problem = registryError("cannot read", status);
    return entry;
  }
  entry.command = QString::fromWCharArray(text.c_str());
  entry.enabled = !entry.command.trimmed().isEmpty();
  // Turned off in Task Manager: the first byte of Explorer's value is odd (2 on, 3 off).
  BYTE approved[12] = {};
  DWORD approvedSize = sizeof approved;
  if (RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, kValue, RRF_RT_REG_BINARY, nullptr, approved, &approvedSize) == ERROR_SUCCESS &&
      approvedSize > 0 && (approved[0] & 1))
    entry.enabled = false;
  return entry;
}

QString LoginStart::enable(const QString &program, const QStringList &arguments)
{
  if (!QFileInfo(program).isAbsolute()) return QStringLiteral("the program's path is not absolute: no entry written");
  const QStringList parts = QStringList(arguments) << program;
  for (const QString &part : parts) {
    for (const QChar c : part) {
      if (c.category() == QChar::Other_Control || c == QLatin1Char('"'))
        return QStringLiteral("the command holds a quote or a control character: no entry written");
    }
  }
  const std::wstring command = commandLine(QDir::toNativeSeparators(program), argumentLine(arguments)).toStdWString();
  const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValue, REG_SZ, command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) return registryError("cannot write", status);
  // Turned off in Task Manager before: the switch turns it on again.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, kValue);
  if (const QString problem = removeTask(); !problem.isEmpty()) return problem;
  return {};
}

QString LoginStart::disable()
{
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValue);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return registryError("cannot remove", status);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, kValue);
  return removeTask();
}
