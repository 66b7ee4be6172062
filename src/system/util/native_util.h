#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "util/core_status.h"

class CoreStatusStream;
class ProcessManager;

// Starts and stops the core executable and publishes the connection state. Static: the client
// runs one core at a time.
class NativeUtil
{
public:
  NativeUtil() = delete;

  // Replaces a running core (SIGKILL, then every stray copy by name), waits a second, starts the
  // core with configuration (UTF-8 JSON text) and sets connected once the core runs and is still
  // the current one. A start that a stop or a newer start overtook sets nothing. Throws when the
  // configuration cannot be written, the core cannot be started or ends at once; disconnected is
  // set then, unless a newer start has taken over.
  static QCoro::Task<> startVPN(QByteArray configuration);
  // The pause between ending stray cores and starting the new one (1 s; tests that start many
  // cores shorten it).
  static void setStartPause(std::chrono::milliseconds pause);
  // The current core is about to be replaced: it is ended (SIGKILL) as wanted, so its end is not
  // reported and nothing is broadcast (the screens show the new attempt); the state held here
  // and the marker say that no core runs until the new one does. Nothing happens without a
  // current core.
  static void releaseCurrentCore();
  // Writes configPath() and starts the core on it; yields the manager of the core it started.
  static QCoro::Task<ProcessManager *> start(QByteArray configuration);
  // Sets disconnecting; a start under way starts nothing; asks the core to end and waits for it
  // (2 s, then kills it); puts the user's proxy setting back; removes the marker; sets
  // disconnected. Yields an empty text.
  static QCoro::Task<QString> stopVPN();
  // For the ways out (Quit, a signal, a log-off): a start under way starts nothing, and whatever
  // core is held, connected or still starting, is stopped as by stopVPN.
  static QCoro::Task<> stopForExit();
  // The last resort when the event loop is about to end: the core is killed at once, without
  // waiting. Its marker and the user's proxy setting stay for the next start to put right.
  static void killNow();
  // When no core of ours runs: puts back the user's proxy setting that a core of ours replaced,
  // if it still is the core's (a core that was killed could not take its proxy down). Nothing
  // happens when no core changed it.
  static QCoro::Task<> putBackProxy();

  // The last state set; disconnected until something happens.
  static CoreStatus currentState();
  // Every state set from now on.
  static CoreStatusStream *onStateChanged();
  // Whether the system lets the client run a VPN.
  static QCoro::Task<bool> checkVPNAuth();

  // Whether a core has been started and has neither been stopped nor ended since.
  static bool hasCurrentCore();

  // The client's answer to a request to end (SIGINT, SIGTERM, SIGHUP, Ctrl+C, a console close):
  // prints "exit: " and the signal's name ("exit: sigint"), stops the core, then runs the quit
  // sequence.
  static QCoro::Task<> exitOnInterrupt(QString signalName = QStringLiteral("sigint"));
  // <cache>/<major>.<minor>/config.json, after the client's version. Throws if the version is
  // not a semantic version.
  static QString configPath();
  // The core this client runs (assets/bin/velka_core[.exe]), and the folder it runs in: the
  // cache folder, which holds its configuration.
  static QString coreExecutable();
  static QString coreWorkingFolder();

  // A file that says a core of this client runs; only a run that ended without its exit
  // routine (killed, crashed, power lost) leaves it behind.
  static QString coreMarkerPath();
  // The user's proxy setting from before a core of ours changed it, beside the marker.
  static QString proxySnapshotPath();
  // At start, before anything else: when the last run left its marker, stray cores are ended,
  // with a warning line; when it left a proxy snapshot, the setting is put back if it still is
  // the core's. True if there was anything to put right.
  static QCoro::Task<bool> recoverFromUncleanExit();

private:
  static void _setStatus(CoreStatus status);
  // Writes the marker while a core of ours runs, removes it otherwise.
  static void _syncCoreMarker();
  static void _coreEnded(ProcessManager *manager);
  static QCoro::Task<> _stopForOtherVpn(ProcessManager *manager);
};
