// velka-tunnel on Linux: the tunnel service. Runs the core as root for the client, which runs as
// the user and asks over D-Bus (platform/linux/tunnel_bus.h). The package starts it on the system
// bus (systemd, velka-tunnel.service); a development run and the tests start it on a session bus
// of their own, or on a pipe of this user's (--pipe: the protocol the Windows service speaks).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>

#include "caller_check.h"
#include "common/paths.h"
#include "platform/interrupt_watcher.h"
#include "platform/linux/tunnel_bus.h"
#include "platform/velka_core_name.h"
#include "service_options.h"
#include "tunnel_pipe_server.h"
#include "tunnel_runner.h"
#include "tunnel_service.h"

// Picks one of two fronts for the same runner: --pipe serves a local pipe and returns from its own
// event loop before any bus is touched, otherwise the D-Bus service is set up below. Every set-up
// failure ends in failWith, so the exit code is 1.
int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("velka-tunnel"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Runs the Velka tunnel core for the client."));
  parser.addHelpOption();
  const ServiceOptions options(QStringLiteral("Serve on this user's pipe of this name, not on D-Bus."));
  const QCommandLineOption &core = options.core, &ruleSets = options.ruleSets, &state = options.state, &pipe = options.pipe;
  const QCommandLineOption system(QStringLiteral("system"), QStringLiteral("Serve on the system bus (the default)."));
  const QCommandLineOption session(QStringLiteral("session"), QStringLiteral("Serve on the session bus, for this user alone."));
  const QCommandLineOption bus(QStringLiteral("bus"), QStringLiteral("Serve on the bus at this address (tests)."), QStringLiteral("address"));
  const QCommandLineOption callers(QStringLiteral("callers"), QStringLiteral("Who may connect: polkit or same-user."), QStringLiteral("rule"));
  parser.addOptions({system, session, bus, callers, core, ruleSets, state, pipe});
  // Ends the process itself on --help and on an option it does not know.
  parser.process(app);

  // systemd, a log-out or Ctrl+C: the core ends first.
  InterruptWatcher interrupts;
  // Installed before either front exists, so an interrupt cannot find a core running with no
  // handler to end it.
  if (!interrupts.start()) return failWith(QStringLiteral("the signal handler cannot be installed"));

  if (parser.isSet(pipe)) {
    QString folder = parser.value(state);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/velka-tunnel");
    // The server keeps a reference to the runner, so the runner is declared first and destroyed
    // last.
    TunnelRunner runner({parser.value(core), parser.value(ruleSets), folder});
    TunnelPipeServer server(runner);
    if (!server.listen(parser.value(pipe), TunnelPipe::Access::thisUser))
      return failWith(QStringLiteral("the pipe %1 cannot be had: %2").arg(parser.value(pipe), server.errorString()));
    // With no core running stopCore calls back at once and the loop quits; otherwise it quits
    // after the core has ended.
    QObject::connect(&interrupts, &InterruptWatcher::interrupted, &app, [&runner] { runner.stopCore([] { QCoreApplication::quit(); }); });
    std::fprintf(stderr, "velka-tunnel: serving the pipe %s\n", qPrintable(parser.value(pipe)));
    std::fflush(stderr);
    return app.exec();
  }

  // Only a placeholder: each branch below assigns the real connection, and whether it is connected
  // is tested once, after them.
  QDBusConnection connection(QString{});
  CallerCheck::Mode mode = CallerCheck::Mode::polkit;
  QString folder = parser.value(state);
  // If both are given, --bus wins over --session. It also leaves the polkit mode in place, so a
  // test bus without polkit needs --callers same-user as well.
  if (parser.isSet(bus)) {
    connection = QDBusConnection::connectToBus(parser.value(bus), QStringLiteral("velka-tunnel"));
  } else if (parser.isSet(session)) {
    connection = QDBusConnection::sessionBus();
    mode = CallerCheck::Mode::sameUser;
  } else {
    connection = QDBusConnection::systemBus();
    if (folder.isEmpty()) folder = QStringLiteral("/var/lib/velka-tunnel"); // systemd's StateDirectory
  }
  // An explicit rule replaces the mode chosen with the bus: --session alone gives sameUser,
  // --session --callers polkit gives polkit.
  if (parser.isSet(callers)) {
    const QString rule = parser.value(callers);
    // On the system bus the rule would compare callers with the account the service runs as, not
    // with the user at the desktop, so it is refused there.
    if (rule == QLatin1String("same-user") && !parser.isSet(session) && !parser.isSet(bus))
      return failWith(QStringLiteral("same-user is for a session bus"));
    if (rule != QLatin1String("polkit") && rule != QLatin1String("same-user")) return failWith(QStringLiteral("unknown --callers rule: ") + rule);
    mode = rule == QLatin1String("polkit") ? CallerCheck::Mode::polkit : CallerCheck::Mode::sameUser;
  }
  // Reached with an empty folder only for --bus and --session, as the system bus branch has filled
  // in its own.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/velka-tunnel");
  if (!connection.isConnected()) return failWith(QStringLiteral("no bus: ") + connection.lastError().message());

  CallerCheck check(connection, mode);
  TunnelRunner runner({parser.value(core), parser.value(ruleSets), folder});
  TunnelService service(connection, check, runner);
  // The object goes on the bus before the name is taken, so a client that sees the name appear
  // finds the object already there. ExportAllSlots exports public slots whether or not they are
  // marked scriptable: a public slot added to TunnelService can be called from the bus.
  if (!connection.registerObject(TunnelBus::path, &service, QDBusConnection::ExportAllSlots))
    return failWith(QStringLiteral("the object cannot be registered: ") + connection.lastError().message());
  if (!connection.registerService(TunnelBus::service))
    return failWith(QStringLiteral("the name %1 cannot be had: %2").arg(TunnelBus::service, connection.lastError().message()));

  QObject::connect(&interrupts, &InterruptWatcher::interrupted, &app, [&runner] { runner.stopCore([] { QCoreApplication::quit(); }); });
  // Printed only once the name is held, so whoever waits for this line can start calling.
  std::fprintf(stderr, "velka-tunnel: serving %s\n", qPrintable(TunnelBus::service));
  std::fflush(stderr);
  return app.exec();
}
