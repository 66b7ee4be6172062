/*
 * Runs one core process at a time for one owner. A start is checked first, then stopCore ends an
 * earlier core, then _launch writes the configuration and starts the process; started or
 * failedToStart answers the caller, and _onFinished clears up and runs the callbacks that waited.
 * _starting spans the time from an accepted start to its answer, and a stop in between is only
 * noted in _stopWanted. The state has no lock, so calls belong on the object's own thread.
 */
#include "tunnel_runner.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/core_config_check.h"
#include "core/local_core_process.h"
#include "platform/service_host.h"

Q_LOGGING_CATEGORY(lcService, "velka.service")

namespace {

// A line's configuration is a few kilobytes.
constexpr qsizetype kMostConfiguration = 4 * 1024 * 1024;
constexpr int kStopGraceMs = 2000;

} // namespace

TunnelRunner::TunnelRunner(Setup setup, QObject *parent) : QObject(parent), _setup(std::move(setup)), _killTimer(new QTimer(this))
{
  _killTimer->setSingleShot(true);
  // _onFinished stops this timer, so it fires only for a core that overstays. The callbacks in
  // _whenEnded still wait for the finished signal after the kill.
  connect(_killTimer, &QTimer::timeout, this, [this] {
    if (!_core) return;
    qCWarning(lcService) << "the core did not end within" << kStopGraceMs << "ms of being asked: killing it";
    _core->kill();
  });
}

// The core (a child object) is killed with its process.
TunnelRunner::~TunnelRunner() = default;

void TunnelRunner::start(const QString &caller, const QByteArray &configuration, Done done)
{
  // A core that is still ending counts too: another caller gets busy until _onFinished clears
  // _owner.
  if ((_core || _starting) && caller != _owner) return done({Outcome::busy, QStringLiteral("the tunnel is in use by another session")});
  if (_starting) return done({Outcome::busy, QStringLiteral("a start is already under way")});
  // Measured before any parsing: 4194304 bytes pass, one more is refused.
  if (configuration.size() > kMostConfiguration)
    return done({Outcome::refused, QStringLiteral("the tunnel's configuration is refused: it is larger than 4 MB")});
  QByteArray checked;
  try {
    // The check comes before the running core is touched, so a refused configuration leaves the
    // caller's present tunnel up.
    const CoreConfigCheck::Policy policy{.ruleSetFolder = _setup.ruleSetFolder, .coreSetsSystemProxy = false};
    checked = QByteArray::fromStdString(CoreConfigCheck::checked(configuration, policy).dump(2));
  } catch (const CoreConfigRefused &e) {
    qCWarning(lcService).noquote() << "refused a configuration from" << caller << ":" << e.what();
    return done({Outcome::refused, QString::fromUtf8(e.what())});
  }
  // Set before stopCore, which calls back at once when no core runs. When one does, _onFinished
  // sees _starting and keeps _owner for the new run.
  _starting = true;
  _stopWanted = false;
  _owner = caller;
  QPointer<TunnelRunner> self(this);
  stopCore([self, checked, done] {
    if (self) self->_launch(checked, done);
  });
}

void TunnelRunner::_launch(const QByteArray &configuration, Done done)
{
  // Holds done by reference, so it is for use within this call only; the signal handlers below
  // copy done instead.
  const auto fail = [this, &done](const QString &why) {
    _starting = false;
    _owner.clear();
    qCWarning(lcService).noquote() << why;
    done({Outcome::failed, why});
  };
  // The stop came while the earlier core ended.
  if (_stopWanted) return fail(QStringLiteral("the start was stopped before the core started"));
  // The folder and the file are the service's alone: nobody else may swap the configuration
  // between its check and the core's start.
  QDir folder(_setup.stateFolder);
  if (QString why; !ServiceHost::makePrivateFolder(folder.path(), why)) return fail(QStringLiteral("the service's folder: ") + why);
  const QString path = folder.filePath(QStringLiteral("config.json"));
  QSaveFile file(path);
  // The order matters: the owner-only rights are set before the first byte is written, and commit
  // puts the finished file in place. If a step fails, the earlier config.json stays as it was.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(configuration) != configuration.size() || !file.commit())
    return fail(QStringLiteral("the configuration cannot be written: ") + file.errorString());

  // A start that failed above uses no number, but a core that fails to start does: if that was run
  // 1, the next is run 2.
  ++_run;
  _core = new LocalCoreProcess(_setup.core,
                               {QStringLiteral("run"), QStringLiteral("-c"), QDir::toNativeSeparators(path), QStringLiteral("-D"),
                                QDir::toNativeSeparators(folder.path())},
                               folder.path(), this);
  CoreProcess *core = _core;
  // The number is read when the output comes. That is still this core's, because a replacement is
  // launched only after _onFinished has drained the old one.
  connect(core, &CoreProcess::readyReadStandardError, this,
          [this, core] { Q_EMIT output(_owner, _run, QStringLiteral("stderr"), core->readAllStandardError()); });
  connect(core, &CoreProcess::readyReadStandardOutput, this,
          [this, core] { Q_EMIT output(_owner, _run, QStringLiteral("stdout"), core->readAllStandardOutput()); });
  // _starting falls first, so that the end of this core frees _owner. With a stop pending the
  // caller still gets its run number, and the ended signal for that run follows.
  connect(core, &CoreProcess::started, this, [this, done] {
    _starting = false;
    qCInfo(lcService).noquote() << "the core runs for" << _owner << "( run" << _run << ")";
    done({Outcome::done, QString(), _run});
    // The caller asked to stop, or went, while its start was under way.
    if (_stopWanted) stopCore({});
  });
  // This path clears up for itself and emits no ended: the caller hears of the failure through
  // done.
  connect(core, &CoreProcess::failedToStart, this, [this, core, done](const QString &error) {
    const QString why = QStringLiteral("the core cannot be started: ") + error;
    core->deleteLater();
    _core = nullptr;
    _starting = false;
    _owner.clear();
    qCWarning(lcService).noquote() << why;
    done({Outcome::failed, why});
  });
  connect(core, &CoreProcess::finished, this, &TunnelRunner::_onFinished);
  core->start();
}

void TunnelRunner::_onFinished(int exitCode, bool crashed)
{
  // What the core wrote last comes before its end.
  if (const QByteArray rest = _core->readAllStandardError(); !rest.isEmpty()) Q_EMIT output(_owner, _run, QStringLiteral("stderr"), rest);
  if (const QByteArray rest = _core->readAllStandardOutput(); !rest.isEmpty()) Q_EMIT output(_owner, _run, QStringLiteral("stdout"), rest);
  // Emitted while _owner and _run still describe the core that ended; the lines below may change
  // both.
  Q_EMIT ended(_owner, _run, exitCode, crashed);
  qCInfo(lcService).noquote() << "the core of" << _owner << "ended:" << (crashed ? "by signal" : "exit code") << exitCode;
  _killTimer->stop();
  _core->deleteLater();
  // Cleared before the callbacks run, since one of them may be a waiting _launch that sets a new
  // _core. The list is swapped out for the same reason: callbacks added meanwhile belong to the
  // next end.
  _core = nullptr;
  if (!_starting) _owner.clear();
  for (auto &done : std::exchange(_whenEnded, {}))
    if (done) done();
}

void TunnelRunner::stopCore(std::function<void()> done)
{
  if (!_core || _core->state() == CoreProcess::State::notRunning) {
    if (done) done();
    return;
  }
  _whenEnded << std::move(done);
  // The core has already been asked and the grace period runs: a second call only joins the list
  // and does not extend it.
  if (_killTimer->isActive()) return;
  // The core takes its routes and its tunnel device down when asked (SIGTERM; Ctrl+Break on
  // Windows).
  _core->askToEnd();
  _killTimer->start(kStopGraceMs);
}

void TunnelRunner::stop(const QString &caller, Done done)
{
  // Stopping when nothing runs succeeds for any caller, so a repeated stop is harmless.
  if (!_core && !_starting) return done({});
  if (caller != _owner) return done({Outcome::notAuthorized, QStringLiteral("the tunnel belongs to another session")});
  if (_starting) {
    // The core ends as soon as it has started.
    _stopWanted = true;
    return done({});
  }
  QPointer<TunnelRunner> self(this);
  stopCore([self, done] {
    if (self) done({});
  });
}

// A core that is starting or ending counts as running for its owner and as busy for others.
QString TunnelRunner::state(const QString &caller) const
{
  if (!_core && !_starting) return QStringLiteral("idle");
  return caller == _owner ? QStringLiteral("running") : QStringLiteral("busy");
}

void TunnelRunner::callerLeft(const QString &caller)
{
  // Only the owner's leaving matters; a client that merely asked for the state goes without
  // effect.
  if (caller != _owner || (!_core && !_starting)) return;
  qCInfo(lcService).noquote() << "the client" << caller << "went: ending its core";
  if (_starting) {
    _stopWanted = true;
    return;
  }
  stopCore({});
}
