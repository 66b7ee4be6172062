#include "platform/core_launch.h"

#include <QProcess>

#include <windows.h>

#include "platform/core_log.h"

namespace {

// One job for the client's life; its handle closes only when the client ends, and with it
// every core in the job.
HANDLE clientJob()
{
  static HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (!created) return HANDLE(nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(created);
      return HANDLE(nullptr);
    }
    return created;
  }();
  return job;
}

} // namespace

CoreLaunch::~CoreLaunch() = default;

void CoreLaunch::prepare(QProcess &process)
{
  // A process group of its own, so that a stop can send it Ctrl+Break alone (ProcessEnd).
  process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) { arguments->flags |= CREATE_NEW_PROCESS_GROUP; });
}

void CoreLaunch::adopt(QProcess &process)
{
  HANDLE job = clientJob();
  HANDLE core = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
  if (!job || !core || !AssignProcessToJobObject(job, core))
    qCWarning(lcCore) << "the core was not tied to the client's life, error" << GetLastError();
  if (core) CloseHandle(core);
}
