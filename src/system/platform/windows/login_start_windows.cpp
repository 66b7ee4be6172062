#include "platform/login_start.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#include <windows.h>

namespace {

// The user's own list of programs Windows starts at sign-in, and beside it the list the Startup
// page of Task Manager and of Settings keeps of the entries the user turned off there.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t kValueName[] = L"Velka";

QString failure(const char *what, LSTATUS status)
{
  return QStringLiteral("%1 HKCU\\%2\\%3: %4 (error %5)")
      .arg(QLatin1String(what), QString::fromWCharArray(kRunKey), QString::fromWCharArray(kValueName), qt_error_string(int(status)))
      .arg(long(status));
}

// Task Manager keeps 12 bytes per entry: an even first byte (2, 6) when the entry may run, an
// odd one (3, 7) with the time it was turned off.
bool turnedOffInTaskManager()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  BYTE data[64] = {};
  DWORD type = 0;
  DWORD size = sizeof(data);
  const LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, &type, data, &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_BINARY && size >= 1 && (data[0] & 1) != 0;
}

// A value the user turned off there would keep our entry off after the user turned it on here.
void forgetTaskManagerChoice()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, kValueName); // ERROR_FILE_NOT_FOUND: nothing was kept
  RegCloseKey(key);
}

// The program's path in quotes (a path may hold spaces; it cannot hold a quote), then the
// arguments, each quoted when it holds a space.
QString commandLine(const QString &program, const QStringList &arguments)
{
  QString command = QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
  for (const QString &argument : arguments)
    command += QLatin1Char(' ') + (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
  return command;
}

} // namespace

QString LoginStart::location()
{
  return QStringLiteral("HKCU\\%1\\%2").arg(QString::fromWCharArray(kRunKey), QString::fromWCharArray(kValueName));
}

LoginStart::Entry LoginStart::read()
{
  Entry entry;
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return entry;
  if (status != ERROR_SUCCESS) {
    entry.problem = failure("cannot open", status);
    return entry;
  }
  DWORD type = 0;
  DWORD size = 0;
  status = RegQueryValueExW(key, kValueName, nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size <= 64 * 1024) {
    // Room for a terminating null the stored value may lack.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = DWORD(text.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE *>(text.data()), &read);
    if (status == ERROR_SUCCESS) entry.command = QString::fromWCharArray(text.c_str()).trimmed();
  } else if (status == ERROR_SUCCESS) {
    entry.problem = QStringLiteral("%1 is not a command line (type %2, %3 bytes)").arg(location()).arg(type).arg(size);
  }
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return entry;
  if (status != ERROR_SUCCESS) {
    entry.problem = failure("cannot read", status);
    return entry;
  }
  entry.enabled = entry.problem.isEmpty() && !entry.command.isEmpty() && !turnedOffInTaskManager();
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
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return failure("cannot open", status);
  const std::wstring command = commandLine(program, arguments).toStdWString();
  // The size counts the terminating null.
  status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
                          DWORD((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return failure("cannot write", status);
  forgetTaskManagerChoice();
  return {};
}

QString LoginStart::disable()
{
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return failure("cannot open", status);
  status = RegDeleteValueW(key, kValueName);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return failure("cannot remove", status);
  forgetTaskManagerChoice();
  return {};
}
