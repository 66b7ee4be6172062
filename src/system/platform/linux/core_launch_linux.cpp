#include "platform/core_launch.h"

#include <QProcess>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/core_log.h"

namespace {

// Runs in the guard, a copy of the client forked from the core before its program started:
// async-signal-safe calls only, and it never returns.
[[noreturn]] void guard(pid_t core, int clientGone)
{
  // Ends with the core (a SIGKILL when the core, its parent, ends).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != core) ::_exit(0);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  // A Ctrl+C in the terminal reaches the whole process group; the client handles it.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
    ::sigaction(signal, &ignore, nullptr);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &standard, nullptr);
  // Only the pipe stays open: nothing of the client's is held by the guard.
  for (int fd = 0; fd < clientGone; ++fd)
    ::close(fd);
  if (::close_range(unsigned(clientGone) + 1, UINT_MAX, 0) != 0) {
    for (int fd = clientGone + 1; fd < 4096; ++fd)
      ::close(fd);
  }
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(clientGone, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  // The client has ended. The core is still the guard's parent only while it runs.
  if (::getppid() == core) ::kill(core, SIGTERM);
  const timespec step = {0, 50 * 1000 * 1000};
  for (int i = 0; i < 40 && ::getppid() == core; ++i)
    ::nanosleep(&step, nullptr);
  if (::getppid() == core) ::kill(core, SIGKILL);
  ::_exit(0);
}

} // namespace

CoreLaunch::~CoreLaunch()
{
  if (_guardRead >= 0) ::close(_guardRead);
  if (_guardWrite >= 0) ::close(_guardWrite);
}

void CoreLaunch::prepare(QProcess &process)
{
  int ends[2] = {-1, -1};
  // Close-on-exec: the core's program holds neither end, nor does any other program the client
  // starts.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    qCWarning(lcCore) << "no guard for the core: pipe failed, errno" << errno;
  } else {
    _guardRead = ends[0];
    _guardWrite = ends[1];
  }
  const pid_t client = ::getpid();
  const int clientGone = _guardRead;
  // Runs in the child between fork and exec: async-signal-safe calls only.
  process.setChildProcessModifier([client, clientGone] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The client ended before the request was made: the kernel will not send it.
    if (::getppid() != client) ::raise(SIGKILL);
    if (clientGone < 0) return;
    const pid_t core = ::getpid();
    if (::fork() == 0) guard(core, clientGone);
  });
}

void CoreLaunch::adopt(QProcess &)
{
  // The guard holds its own copy; the client keeps only the write end, until the core has ended.
  if (_guardRead >= 0) ::close(_guardRead);
  _guardRead = -1;
}
