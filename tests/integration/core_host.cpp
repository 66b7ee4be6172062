// Runs the core control in a process of its own, the way the client does, for the tests of the
// ways out: answers SIGINT, SIGTERM and SIGHUP as the client does, starts the core with the
// configuration file given, and prints every state it broadcasts as "state <name>". A line
// "quit" on standard input runs the quit sequence, as the tray's Quit does.
//   core_host --recover  does what the client does first at start after an unclean end, prints
//                        "recovered" or "nothing to recover", and exits
//   core_host --press    presses connect as a member would, and prints where the attempt ends
//                        ("state disconnected desc <text>") once it has left connecting: for the
//                        tests of the privilege the tunnel needs, run as another user

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <unistd.h>

#include "common/detached_task.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/core_status_stream.h"
#include "core/crash_recovery.h"
#include "core/native_util.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "platform/interrupt_watcher.h"
#include "state/exit_app.h"
#include "state/profile.h"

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
    co_await testCoreControl().startVPN(file.readAll());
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
    std::fputs("usage: core_host <configuration file> | --recover | --press\n", stderr);
    return 2;
  }
  if (QByteArray(argv[1]) == "--recover") {
    std::puts(QCoro::waitFor(CrashRecovery::recoverFromUncleanExit(NativeUtil::coreExecutable())) ? "recovered" : "nothing to recover");
    return 0;
  }
  // The quit routine stops what the connection controller says is connected; the device login
  // and the group list asked for at once go to a loopback port where nothing listens.
  Profile::data().service.baseApiUrl = QStringLiteral("https://127.0.0.1:9");
  const bool press = QByteArray(argv[1]) == "--press";
  if (press) {
    Texts::load(QStringLiteral("en"));
    Profile::data().account.userInfo.level = 1;
  }
  HttpApi api(Profile::holder());
  UserLogic user(api, Profile::holder().account());
  user.startLoading();
  NodeLogic node(api, Profile::holder().tunnel(), testCoreControl(), user);
  node.startLoading();
  if (press) {
    node.setSecondMs(10);
    bool began = false;
    QObject::connect(&node, &NodeLogic::changed, &app, [&node, &began] {
      if (node.coreStatus() == CoreStatus::connecting) began = true;
      if (!began || node.coreStatus() == CoreStatus::connecting) return;
      std::printf("state %s desc %s\n", qPrintable(coreStatusName(node.coreStatus())), qPrintable(node.desc().value_or(QString())));
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, &app, [&node] { node.start(); });
    return app.exec();
  }
  InterruptWatcher interrupts;
  QObject::connect(&interrupts, &InterruptWatcher::interrupted, [](const QString &name) {
    runDetached(lcHost, "the interrupt", NativeUtil::exitOnInterrupt(&testCoreControl(), name));
  });
  if (!interrupts.start()) return 2;
  testCoreControl().onStateChanged()->listen(&app, [](CoreStatus status) {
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
