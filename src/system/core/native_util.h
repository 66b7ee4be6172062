#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/core_config.h"
#include "core/core_status.h"

class CoreLogBuffer;
class CoreStatusStream;
class ProcessManager;

// Why a tunnel that was up ended without the user asking.
enum class TunnelLoss {
  coreEnded, // the core ended by itself (it crashed, or the system ended it)
  otherVpn,  // another VPN holds the tunnel device; the core was stopped
};

// Starts and stops the core executable and publishes the connection state: the client runs one
// core at a time, and the application root makes the one core control and hands it to the
// controllers. It keeps the current core, the state and its broadcast, the start pause and the
// core's log; what the user must be told it reports by signals. The desktop's proxy while a core
// points it at itself is the proxy guard's (core/proxy_guard.h), and what a run that ended
// without its exit routine leaves is the crash recovery's (core/crash_recovery.h).
class NativeUtil : public QObject
{
  Q_OBJECT
public:
  // log is the core's log to write to (one that a test filled beforehand, say); a fresh one
  // when none is given.
  explicit NativeUtil(std::shared_ptr<CoreLogBuffer> log = {}, QObject *parent = nullptr);
  // A core still held is killed: none outlives its control.
  ~NativeUtil() override;

  // Replaces a running core (SIGKILL, then every stray copy by name), waits a second, starts the
  // core with configuration (UTF-8 JSON text) and sets connected once the core says it started
  // (its started line) and is still the current one. A remote rule set the core cannot get ends
  // its start: the core is started once more without the rule sets it could not get. A start that
  // a stop or a newer start overtook sets nothing. Throws when the configuration cannot be
  // written or the core cannot be started, and CoreStartError when the core ends during its start
  // or does not start within the start limit (it is ended then); the state stays disconnected,
  // unless a newer start has taken over.
  QCoro::Task<> startVPN(QByteArray configuration);
  // How long a core may take to say it started (15 s; the core itself gives a remote rule set
  // that never comes 10 s).
  void setStartLimit(std::chrono::milliseconds limit) { _startLimit = limit; }
  std::chrono::milliseconds startLimit() const { return _startLimit; }
  // The pause between ending stray cores and starting the new one (1 s; tests that start many
  // cores shorten it).
  void setStartPause(std::chrono::milliseconds pause) { _startPause = pause; }
  // The current core is about to be replaced: it is ended (SIGKILL) as wanted, so its end is not
  // reported and nothing is broadcast (the screens show the new attempt); the state held here
  // and the marker say that no core runs until the new one does, and the user's proxy setting
  // goes back. Nothing happens without a current core.
  void releaseCurrentCore();
  // Starts the core with configuration: through the tunnel service where it is there, else as
  // a child of the client's on configPath(); yields the manager of the core it started.
  QCoro::Task<ProcessManager *> start(QByteArray configuration);
  // Sets disconnecting; a start under way starts nothing; asks the core to end and waits for it
  // (2 s, then kills it); puts the user's proxy setting back; removes the marker; sets
  // disconnected. Yields an empty text.
  QCoro::Task<QString> stopVPN();
  // For the ways out (Quit, a signal, a log-off): a start under way starts nothing, and whatever
  // core is held, connected or still starting, is stopped as by stopVPN.
  QCoro::Task<> stopForExit();
  // The last resort when the event loop is about to end: the core is killed at once, without
  // waiting. Its marker and the user's proxy setting stay for the next start to put right.
  void killNow();
  // When no core of ours runs: puts back the user's proxy setting that a core of ours replaced,
  // if it still is the core's (a core that was killed could not take its proxy down). Nothing
  // happens when no core changed it.
  QCoro::Task<> putBackProxy();

  // The last state set; disconnected until something happens.
  CoreStatus currentState() const { return _lastStatus; }
  // Every state set from now on.
  CoreStatusStream *onStateChanged() const { return _stream; }
  // The control interface of the current core, as its configuration turns it on; none without
  // a current core or without an interface.
  std::optional<CoreConfig::Controller> controller() const { return _current ? _controller : std::nullopt; }
  // Whether a core has been started and has neither been stopped nor ended since.
  bool hasCurrentCore() const { return _current != nullptr; }
  // The core's log: the entries of every run, the last 2000.
  CoreLogBuffer &log() const { return *_log; }

  // The client's answer to a request to end (SIGINT, SIGTERM, SIGHUP, Ctrl+C, a console close):
  // prints "exit: " and the signal's name ("exit: sigint"), stops the core of core (none before
  // the root exists), then runs the quit sequence.
  static QCoro::Task<> exitOnInterrupt(NativeUtil *core, QString signalName = QStringLiteral("sigint"));

  // Whether the system lets the client run a VPN: the tunnel service is there to ask, or the
  // core would hold the privilege as the client's child.
  static QCoro::Task<bool> checkVPNAuth();
  // Whether the tunnel service is installed but not there to ask (stopped, or failed to start).
  static bool tunnelServiceDown();
  // <cache>/<major>.<minor>/config.json, after the client's version. Throws if the version is
  // not a semantic version.
  static QString configPath();
  // The core this client runs (assets/bin/velka_core[.exe]), and the folder it runs in: the
  // cache folder, which holds its configuration.
  static QString coreExecutable();
  static QString coreWorkingFolder();

Q_SIGNALS:
  // The core could not take the tunnel: another VPN holds it. The core is being stopped; the
  // owner tells the user.
  void otherVpnInTheWay();
  // A tunnel that was up (connected) ended without anyone asking: once per core. The owner
  // tells the user; the connection controller may bring it back.
  void tunnelLost(TunnelLoss why);

private:
  // The same through the tunnel service, or as a child of the client's.
  QCoro::Task<ProcessManager *> _start(QByteArray configuration, bool viaService);
  void _setStatus(CoreStatus status);
  // Writes the marker while a core of ours runs, removes it otherwise.
  void _syncCoreMarker();
  void _coreEnded(ProcessManager *manager);
  QCoro::Task<> _stopForOtherVpn(ProcessManager *manager);

  CoreStatus _lastStatus = CoreStatus::disconnected;
  // The manager of the core that was started last and has not been stopped.
  ProcessManager *_current = nullptr;
  // Counts starts and stops: a start that finds it moved on after a wait was overtaken and
  // starts nothing.
  quint64 _generation = 0;
  std::chrono::milliseconds _startPause{1000};
  std::chrono::milliseconds _startLimit{15000};
  std::optional<CoreConfig::Controller> _controller; // the current core's, while there is one
  CoreStatusStream *_stream;
  std::shared_ptr<CoreLogBuffer> _log;
};
