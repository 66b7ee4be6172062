// velka-tunnel.exe: the tunnel service on Windows. The service control manager runs it as
// LocalSystem (the installer has it install itself, --install); the client, which runs as the
// user, asks over the named pipe "velka-tunnel" (platform/tunnel_pipe.h), which the interactive
// users may open and no one else may make. A development run and the tests start it from a
// console on a pipe of the user's own (--pipe).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

#include "common/paths.h"
#include "platform/interrupt_watcher.h"
#include "platform/service_host.h"
#include "platform/tunnel_pipe.h"
#include "platform/velka_core_name.h"
#include "service_options.h"
#include "tunnel_pipe_server.h"
#include "tunnel_runner.h"

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("velka-tunnel"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Runs the Velka tunnel core for the client."));
  parser.addHelpOption();
  const ServiceOptions options(QStringLiteral("Serve from this console on this user's pipe of this name."));
  const QCommandLineOption &core = options.core, &ruleSets = options.ruleSets, &state = options.state, &pipe = options.pipe;
  const QCommandLineOption install(QStringLiteral("install"), QStringLiteral("Install the service and start it (the installer's step)."));
  const QCommandLineOption uninstall(QStringLiteral("uninstall"), QStringLiteral("Stop the service and remove it (the uninstaller's step)."));
  const QCommandLineOption describe(QStringLiteral("describe"), QStringLiteral("Print the installed service and the access list of its folder."));
  parser.addOptions({install, uninstall, describe, pipe, core, ruleSets, state});
  parser.process(app);

  const QString name = TunnelPipe::serviceName();
  const QString executable = QCoreApplication::applicationFilePath();
  if (parser.isSet(install) || parser.isSet(uninstall)) {
    QString why;
    if (!(parser.isSet(install) ? ServiceHost::install(name, executable, why) : ServiceHost::uninstall(name, why))) return failWith(why);
    return 0;
  }
  if (parser.isSet(describe)) {
    std::printf("%s\n", qPrintable(ServiceHost::describe(name, QCoreApplication::applicationDirPath())));
    return 0;
  }

  ServiceHost host(name);
  const bool console = parser.isSet(pipe);
  if (!console && !host.connectToManager())
    return failWith(QStringLiteral("this is a service, started by the service manager; --pipe <name> runs it from a console"));
  QString folder = parser.value(state);
  if (folder.isEmpty()) {
    folder = console ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/tunnel")
                     : qEnvironmentVariable("ProgramData", QStringLiteral("C:/ProgramData")) + QStringLiteral("/Velka/tunnel");
  }
  int code = 0;
  {
    TunnelRunner runner({parser.value(core), parser.value(ruleSets), folder});
    TunnelPipeServer server(runner);
    const QString pipeName = console ? parser.value(pipe) : name;
    if (!server.listen(pipeName, console ? TunnelPipe::Access::thisUser : TunnelPipe::Access::interactiveUsers)) {
      code = failWith(QStringLiteral("the pipe %1 cannot be had: %2").arg(pipeName, server.errorString()));
    } else {
      // The manager's stop, the system's shutdown, Ctrl+C in the console: the core ends first.
      const auto stop = [&runner] { runner.stopCore([] { QCoreApplication::quit(); }); };
      QObject::connect(&host, &ServiceHost::stopRequested, &app, stop);
      InterruptWatcher interrupts;
      QObject::connect(&interrupts, &InterruptWatcher::interrupted, &app, stop);
      if (console) interrupts.start();
      host.reportRunning();
      std::fprintf(stderr, "velka-tunnel: serving the pipe %s\n", qPrintable(pipeName));
      std::fflush(stderr);
      code = app.exec();
      interrupts.stopCompleted();
    }
  }
  host.reportStopped(code);
  return code;
}
