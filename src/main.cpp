#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSslCertificate>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "common/base_url_policy.h"
#include "common/detached_task.h"
#include "core/crash_recovery.h"
#include "core/native_util.h"
#include "data/http_transport.h"
#include "data/tls_warm_up.h"
#include "platform/instance_guard.h"
#include "platform/interrupt_watcher.h"
#include "root/main_window.h"
#include "root/start_marks.h"
#include "root/window_setup.h"
#include "state/exit_app.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "velka_build_config.h"

Q_LOGGING_CATEGORY(lcMain, "velka.main", QtInfoMsg)

namespace {

std::unique_ptr<MainWindow> g_window;
QString g_apiBaseUrl;
bool g_startMarks = false;
bool g_hidden = false;
std::unique_ptr<InterruptWatcher> g_interrupts;

QCoro::Task<> onInterrupt(QString name)
{
  // Prints "exit: sigint" (or the signal's name), stops the core, then quits through exitApp.
  co_await NativeUtil::exitOnInterrupt(g_window ? &g_window->appState().core() : nullptr, std::move(name));
  if (g_interrupts) g_interrupts->stopCompleted();
}

// The session ends (a log-off, a shutdown) or the event loop is about to: no coroutine will run
// to its end any more. The core is killed now; the user's proxy setting goes back where that
// completes at once (Windows), else at the next start.
void endCoreNow()
{
  if (!g_window) return; // no core control yet: no core of ours runs
  NativeUtil &core = g_window->appState().core();
  core.killNow();
  runDetached(lcMain, "putting the user's proxy back", core.putBackProxy());
}

QCoro::Task<> start()
{
  bool failed = false;
  try {
    co_await Profile::init();
    // For this run only: the stored profile keeps its own addresses.
    if (!g_apiBaseUrl.isEmpty()) Profile::overrideBaseUrlForRun(g_apiBaseUrl);

    if (!InstanceGuard::acquire(PrefsStore::storeDir())) {
      // No screen exists yet, so the notice goes to standard error.
      std::fputs("App is already running\n", stderr);
      co_await exitApp();
      co_return;
    }

    // A run that was killed while connected may have left its core running and the system proxy
    // pointing at it.
    co_await CrashRecovery::recoverFromUncleanExit(NativeUtil::coreExecutable());

    g_interrupts = std::make_unique<InterruptWatcher>();
    QObject::connect(g_interrupts.get(), &InterruptWatcher::interrupted,
                     [](const QString &name) { runDetached(lcMain, "the interrupt", onInterrupt(name)); });
    g_interrupts->start();
    // A GUI program gets no console close event when the session ends: the session manager's
    // request to save is the last word it hears before the system ends it.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &) { endCoreNow(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { endCoreNow(); });

    // The root creates the controllers, the tray and the launch page.
    g_window = std::make_unique<MainWindow>();
    if (g_startMarks) new StartMarks(g_window.get(), g_window->navigator());
    if (g_hidden)
      g_window->startInTray();
    else
      g_window->showAndFocus();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "velka: start failed: %s\n", e.what());
    failed = true;
  }
  if (failed) co_await exitApp();
}

void parseCommandLine(QCommandLineParser &parser, const QCoreApplication &app)
{
  parser.setApplicationDescription(QStringLiteral("Velka VPN desktop client"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({QStringLiteral("ca-file"),
                    QStringLiteral("Also trust the CA certificate (PEM) in <path> for the service, besides the system's. "
                                   "For the local service simulator and tests; verification is never turned off."),
                    QStringLiteral("path")});
  parser.addOption({QStringLiteral("start-marks"),
                    QStringLiteral("Print \"mark first-frame\" and \"mark home\" on standard output once the window and then the "
                                   "home page have painted (for timing the start from outside).")});
  parser.addOption({QStringLiteral("hidden"),
                    QStringLiteral("Start with the window hidden in the tray (minimised where the desktop has no tray), as the "
                                   "login entry starts the client.")});
  parser.addOption({QStringLiteral("api-base-url"),
                    QStringLiteral("Use <url> as the API base URL for this run instead of the built-in ones "
                                   "(for the local service simulator)."),
                    QStringLiteral("url")});
  parser.process(app);
  if (parser.isSet(QStringLiteral("ca-file"))) {
    const auto certificates = QSslCertificate::fromPath(parser.value(QStringLiteral("ca-file")), QSsl::Pem);
    if (certificates.isEmpty()) {
      std::fprintf(stderr, "velka: no PEM certificate in %s\n", qPrintable(parser.value(QStringLiteral("ca-file"))));
      std::exit(1);
    }
    HttpTransport::setExtraCaCertificates(certificates);
  }
  g_apiBaseUrl = parser.value(QStringLiteral("api-base-url")).trimmed();
  if (parser.isSet(QStringLiteral("api-base-url")) && !BaseUrlPolicy::allows(g_apiBaseUrl)) {
    // Over plain http the session token and passwords would cross the network in the clear.
    std::fprintf(stderr,
                 "velka: --api-base-url must be an https:// address (plain http:// only to a loopback address such as 127.0.0.1): %s\n",
                 qPrintable(g_apiBaseUrl));
    std::exit(1);
  }
  g_startMarks = parser.isSet(QStringLiteral("start-marks"));
  g_hidden = parser.isSet(QStringLiteral("hidden"));
}

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication::setApplicationName(QStringLiteral("velka"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
  {
    // Read once, before there is a display: --help, --version and bad options are answered
    // without one, and the certificate of --ca-file is read once.
    QCoreApplication cli(argc, argv);
    QCommandLineParser parser;
    parseCommandLine(parser, cli);
  }

  QApplication app(argc, argv);
  const TlsWarmUp tlsWarmUp; // before the first request, once the root has started the controllers
  QApplication::setQuitOnLastWindowClosed(false);

  QTimer::singleShot(0, &app, [] { runDetached(lcMain, "the start", start()); });
  const int status = app.exec();
  g_window.reset();
  g_interrupts.reset();
  return status;
}
