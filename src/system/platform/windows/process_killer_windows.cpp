#include "platform/process_killer.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

#include <windows.h>
#include <tlhelp32.h>

#include "platform/core_log.h"

namespace {

struct HandleCloser
{
  void operator()(HANDLE handle) const
  {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user's SID of a process token, as bytes; empty when it cannot be read.
QByteArray tokenUser(HANDLE process)
{
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  const Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  QByteArray buffer(qsizetype(size), Qt::Uninitialized);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  return QByteArray(static_cast<const char *>(sid), qsizetype(GetLengthSid(sid)));
}

// The full path of the process's image, in the form Windows gives it; empty when unknown.
QString imagePath(HANDLE process)
{
  wchar_t path[32768];
  DWORD size = DWORD(std::size(path));
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
  return QString::fromWCharArray(path, int(size));
}

// Two spellings of one file: Windows compares paths without regard to case or separators.
bool samePath(const QString &a, const QString &b)
{
  return QDir::cleanPath(QDir::fromNativeSeparators(a)).compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), Qt::CaseInsensitive) == 0;
}

} // namespace

void ProcessKiller::killStrayCopies(const QString &executablePath)
{
  const QString ours = QFileInfo(executablePath).absoluteFilePath();
  const std::wstring imageName = QFileInfo(ours).fileName().toStdWString();
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) {
    qCWarning(lcCore) << "cannot list the processes, error" << GetLastError();
    return;
  }
  const DWORD self = GetCurrentProcessId();
  DWORD session = 0;
  ProcessIdToSessionId(self, &session);
  const QByteArray user = tokenUser(GetCurrentProcess());
  int ended = 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self || _wcsicmp(entry.szExeFile, imageName.c_str()) != 0) continue;
    DWORD itsSession = 0;
    if (!ProcessIdToSessionId(entry.th32ProcessID, &itsSession) || itsSession != session) continue;
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (!process) continue; // another user's, or gone
    // The name alone is anyone's to choose: only our own file, run by this user, is ended.
    if (!samePath(imagePath(process.get()), ours)) continue;
    if (user.isEmpty() || tokenUser(process.get()) != user) continue;
    if (TerminateProcess(process.get(), 1)) ++ended;
  }
  if (ended > 0) qCInfo(lcCore) << "ended" << ended << "stray copies of" << ours;
}
