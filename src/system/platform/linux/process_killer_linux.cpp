#include "platform/process_killer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core_log.h"

namespace {

// The file name of the process's executable; empty when it cannot be read (another user's
// process, a zombie, a kernel thread).
QByteArray executableName(const QByteArray &procDir)
{
  char target[4096];
  const ssize_t n = ::readlink((procDir + "/exe").constData(), target, sizeof target);
  if (n <= 0 || n == ssize_t(sizeof target)) return {};
  QByteArray path(target, n);
  // The executable was replaced or removed while the process ran (an update of the client).
  if (path.endsWith(" (deleted)")) path.chop(10);
  return path.mid(path.lastIndexOf('/') + 1);
}

// What the kernel keeps of the executable's name (its first 15 bytes), readable for every
// process of the user's, and argv[0]'s file name. A process started from a file with
// capabilities (the packaged core) cannot be looked into by its own user: its "exe" link is
// closed to them, and these are what is left to know it by.
bool namedAtStart(const QByteArray &procDir, const QByteArray &name)
{
  QFile comm(QString::fromLatin1(procDir + "/comm"));
  QFile cmdline(QString::fromLatin1(procDir + "/cmdline"));
  if (!comm.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) return false;
  if (comm.readAll().trimmed() != name.left(15)) return false;
  const QByteArray first = cmdline.readAll().split('\0').value(0);
  return first.mid(first.lastIndexOf('/') + 1) == name;
}

} // namespace

void ProcessKiller::killStrayCopies(const QString &executablePath)
{
  const QString imageName = QFileInfo(executablePath).fileName();
  const QByteArray name = QFile::encodeName(imageName);
  DIR *proc = ::opendir("/proc");
  if (!proc) {
    qCWarning(lcCore) << "cannot list the processes:" << ::strerror(errno);
    return;
  }
  const uid_t user = ::geteuid();
  const pid_t self = ::getpid();
  int ended = 0;
  while (const dirent *entry = ::readdir(proc)) {
    char *end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const QByteArray dir = QByteArrayLiteral("/proc/") + entry->d_name;
    struct stat info = {};
    if (::stat(dir.constData(), &info) != 0 || info.st_uid != user) continue;
    const QByteArray executable = executableName(dir);
    if (executable.isEmpty() ? !namedAtStart(dir, name) : executable != name) continue;
    if (::kill(pid_t(pid), SIGKILL) == 0) ++ended;
  }
  ::closedir(proc);
  if (ended > 0) qCInfo(lcCore) << "ended" << ended << "stray processes named" << imageName;
}
