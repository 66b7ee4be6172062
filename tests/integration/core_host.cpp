// Runs the core control in a process of its own, the way the client does, for the tests of the
// ways out: answers SIGINT as the client does, starts the core with the configuration file given,
// and prints every state it broadcasts as "state <name>". A line "quit" on standard input runs
// the quit sequence, as the tray's Quit does. "core_host --recover" does what the client does
// first at start after an unclean end, prints "recovered" or "nothing to recover", and exits.

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <unistd.h>

#include "common/detached_task.h"
#include "common/exit_app.h"
#include "common/global.h"
#include "common/nav_key.h"
#include "data/http_api.h"
#include "fake_ui_host.h"
#include "logic/node_logic.h"
#include "logic/user_logic.h"
#include "platform/interrupt_watcher.h"
#include "util/core_status_stream.h"
#include "util/native_util.h"

Q_LOGGING_CATEGORY(lcHost, "velka.core_host", QtInfoMsg)

namespace {

QCoro::Task<> startCore(QString path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "core_host: cannot read %s\n", qPrintable(path));
    QCoreApplication::exit(2);
    co_return;
  }
  try {
    co_await NativeUtil::startVPN(file.readAll());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "core_host: %s\n", e.what());
    QCoreApplication::exit(3);
  }
}

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: core_host <configuration file> | --recover\n", stderr);
    return 2;
  }
  if (QByteArray(argv[1]) == "--recover") {
    std::puts(NativeUtil::recoverFromUncleanExit() ? "recovered" : "nothing to recover");
    return 0;
  }
  // The quit routine stops what the connection controller says is connected; the device login
  // and the group list asked for at once go to a loopback port where nothing listens.
  Global::data().baseApiUrl = QStringLiteral("https://127.0.0.1:9");
  FakeAppContext context;
  NavKey::setContext(&context);
  HttpApi api;
  UserLogic user(api);
  NodeLogic node(api, user);
  InterruptWatcher interrupts;
  QObject::connect(&interrupts, &InterruptWatcher::interrupted, [] { runDetached(lcHost, "the interrupt", NativeUtil::exitOnInterrupt()); });
  if (!interrupts.start()) return 2;
  NativeUtil::onStateChanged()->listen(&app, [](CoreStatus status) {
    std::printf("state %s\n", qPrintable(coreStatusName(status)));
    std::fflush(stdout);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&input, &node] {
    char line[64] = {};
    const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0) input.setEnabled(false);
    if (n > 0 && QByteArray(line).startsWith("quit")) runDetached(lcHost, "quitting", exitApp([&node] { return node.stopForQuit(); }));
  });
  const QString path = QString::fromLocal8Bit(argv[1]);
  QTimer::singleShot(0, &app, [path] { runDetached(lcHost, "starting the core", startCore(path)); });
  return app.exec();
}
