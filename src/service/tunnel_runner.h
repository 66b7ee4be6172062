#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CoreProcess;
class QTimer;

// What the tunnel service does, whoever asks and however: runs the core for one caller at a
// time, with a configuration it has checked, written into a folder of its own, and the core and
// rule sets it was installed with. Nothing a caller sends names a program or a file here. The
// fronts (D-Bus on Linux, the pipe) name their callers, say whether they may, and pass the
// answers on; a caller's name is the front's own and never reused.
class TunnelRunner : public QObject
{
  Q_OBJECT
public:
  struct Setup
  {
    QString core;          // the core executable
    QString ruleSetFolder; // the local rule sets
    QString stateFolder;   // the configuration and the core's own files (created owner-only)
  };

  enum class Outcome { done, refused, notAuthorized, busy, failed };
  struct Result
  {
    Outcome outcome = Outcome::done;
    QString why;
    qulonglong run = 0; // a start's: the number of the core's run, counted from 1
  };
  using Done = std::function<void(Result)>;

  explicit TunnelRunner(Setup setup, QObject *parent = nullptr);
  ~TunnelRunner() override;

  // done once the core runs (its run's number) or cannot. A new start by the caller whose core
  // runs replaces it.
  void start(const QString &caller, const QByteArray &configuration, Done done);
  void stop(const QString &caller, Done done);
  // "idle", "running" (the caller's own) or "busy" (another's).
  QString state(const QString &caller) const;
  // The caller went (it ended, crashed or was killed): the tunnel goes with it.
  void callerLeft(const QString &caller);
  // Ends the core, if one runs, then calls done.
  void stopCore(std::function<void()> done);

Q_SIGNALS:
  // The core's output and end, for the caller it runs for (owner) alone: it names the sites the
  // user visits.
  void output(const QString &owner, qulonglong run, const QString &stream, const QByteArray &data);
  void ended(const QString &owner, qulonglong run, int exitCode, bool crashed);

private:
  void _launch(const QByteArray &configuration, Done done);
  void _onFinished(int exitCode, bool crashed);

  Setup _setup;
  CoreProcess *_core = nullptr;
  QString _owner;      // the caller whose core runs, or starts
  qulonglong _run = 0; // the number of the core's run, counted from 1
  bool _starting = false;
  bool _stopWanted = false; // a stop came, or the caller left, while the start was under way
  QTimer *_killTimer;
  QList<std::function<void()>> _whenEnded;
};
