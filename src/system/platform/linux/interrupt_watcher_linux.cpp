#include "platform/interrupt_watcher.h"

#include <QSocketNotifier>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signal)
{
  const char c = char(signal);
  [[maybe_unused]] const auto n = ::write(g_pipe[1], &c, 1);
}

QString nameOf(int signal)
{
  switch (signal) {
  case SIGTERM:
    return QStringLiteral("sigterm");
  case SIGHUP:
    return QStringLiteral("sighup");
  default:
    return QStringLiteral("sigint");
  }
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent) {}

InterruptWatcher::~InterruptWatcher()
{
  if (!_impl) return;
  for (int signal : kSignals)
    ::signal(signal, SIG_DFL);
}

bool InterruptWatcher::start()
{
  // Self-pipe: the handler only writes a byte; the event loop reads it.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    int first = 0;
    for (ssize_t n; (n = ::read(g_pipe[0], buf, sizeof buf)) > 0;) {
      if (!first) first = buf[0];
    }
    // Several requests in a row are one: the first names it.
    if (first) Q_EMIT interrupted(nameOf(first));
  });
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int signal : kSignals) {
    if (::sigaction(signal, &sa, nullptr) != 0) return false;
  }
  _impl = notifier;
  return true;
}

void InterruptWatcher::stopCompleted()
{
  // The process is not ended behind the client's back here: nothing waits.
}
