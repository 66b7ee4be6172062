#include "platform/interrupt_watcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void onSigint(int)
{
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(g_pipe[1], &c, 1);
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent) {}

InterruptWatcher::~InterruptWatcher()
{
  if (_impl) ::signal(SIGINT, SIG_DFL);
}

bool InterruptWatcher::start()
{
  // Self-pipe: the handler only writes a byte; the event loop reads it.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    Q_EMIT interrupted();
  });
  struct sigaction sa = {};
  sa.sa_handler = onSigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &sa, nullptr) != 0) return false;
  _impl = notifier;
  return true;
}

void InterruptWatcher::stopCompleted()
{
  // The process is not ended behind the client's back here: nothing waits.
}
