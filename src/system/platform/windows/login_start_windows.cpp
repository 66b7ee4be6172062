#include "platform/login_start.h"
#include "platform/windows/login_task.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <windows.h>

#include <oleauto.h>
#include <sddl.h>
#include <taskschd.h>
#include <wrl/client.h>

// The client asks for administrator rights in its manifest (its tunnel needs them), and Windows
// does not start such a program from the Run key or the Startup folder at sign-in: UAC skips
// it there. A task of the Task Scheduler that runs at this user's logon with the highest
// rights the user has starts it elevated without a prompt, which is what the switch promises.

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

// The signed-in user's SID as text ("S-1-5-21-…"): the task's name and its logon trigger name
// it, so that each user of the computer has a task of their own.
QString userSid()
{
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  QByteArray buffer(int(size), '\0');
  QString sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
      sid = QString::fromWCharArray(text);
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

QString taskName()
{
  return QStringLiteral("Velka VPN at logon (%1)").arg(userSid());
}

QString xmlEscaped(const QString &text)
{
  return text.toHtmlEscaped(); // &, <, > and the double quote; a path holds no other markup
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

// Task Scheduler's own defaults would keep the task from starting on battery, end it on battery
// and after three days, and run it below normal priority; none of that suits a client that stays
// open.
QString LoginTask::definition(const QString &sid, const QString &program, const QStringList &arguments)
{
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
             "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
             "  <RegistrationInfo><Description>Starts Velka VPN when you sign in to Windows.</Description></RegistrationInfo>\n"
             "  <Triggers><LogonTrigger><Enabled>true</Enabled><UserId>%1</UserId></LogonTrigger></Triggers>\n"
             "  <Principals><Principal id=\"Author\"><UserId>%1</UserId><LogonType>InteractiveToken</LogonType>"
             "<RunLevel>HighestAvailable</RunLevel></Principal></Principals>\n"
             "  <Settings>\n"
             "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
             "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
             "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
             "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
             "    <Priority>5</Priority>\n"
             "    <Enabled>true</Enabled>\n"
             "  </Settings>\n"
             "  <Actions Context=\"Author\"><Exec><Command>%2</Command><Arguments>%3</Arguments></Exec></Actions>\n"
             "</Task>\n")
      .arg(xmlEscaped(sid), xmlEscaped(program), xmlEscaped(argumentLine(arguments)));
}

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

QString failure(const char *what, HRESULT result)
{
  return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), LoginStart::location(), hresultText(result));
}

} // namespace

QString LoginStart::location()
{
  return QStringLiteral("the Task Scheduler's task \\%1").arg(taskName());
}

LoginStart::Entry LoginStart::read()
{
  Entry entry;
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
  if (!entry.problem.isEmpty()) entry.problem = location() + QStringLiteral(": ") + entry.problem;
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
  const QString sid = userSid();
  if (sid.isEmpty()) return QStringLiteral("cannot tell which user is signed in: no task written");
  const ComScope com;
  if (!com.usable()) return failure("cannot write", com.result());
  ComPtr<ITaskFolder> folder;
  HRESULT result = rootFolder(folder);
  if (FAILED(result)) return failure("cannot write", result);
  const Bstr name(taskName());
  const Bstr xml(LoginTask::definition(sid, QDir::toNativeSeparators(program), arguments));
  VARIANT none;
  VariantInit(&none);
  VARIANT noSddl;
  VariantInit(&noSddl);
  ComPtr<IRegisteredTask> task;
  // Replaces a task of ours, and one this user turned off in the Task Scheduler with it.
  result = folder->RegisterTask(name.get(), xml.get(), TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN, noSddl,
                                task.GetAddressOf());
  if (FAILED(result)) return failure("cannot write", result);
  return {};
}

QString LoginStart::disable()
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
