#include "platform/instance_guard.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool InstanceGuard::acquire(const QString &lockDir)
{
  QDir().mkpath(lockDir);
  const QByteArray path = QFile::encodeName(QDir(lockDir).filePath(QStringLiteral("instance.lock")));
  // The descriptor stays open for the life of the process: the kernel drops the lock when
  // the process ends, also by SIGKILL.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true; // cannot tell: better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;
}
