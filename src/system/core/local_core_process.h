#pragma once

#include <QProcess>
#include <QStringList>

#include "core/core_process.h"
#include "platform/core_launch.h"

// The core as a child process of the client's, with the core's environment; tied to the
// client's life (CoreLaunch) and asked to end as the system allows (ProcessEnd).
class LocalCoreProcess : public CoreProcess
{
  Q_OBJECT
public:
  LocalCoreProcess(QString executable, QStringList arguments, QString workingFolder = QString(), QObject *parent = nullptr);

  void start() override;
  State state() const override;
  void askToEnd() override;
  void kill() override;
  QByteArray readAllStandardError() override { return _process->readAllStandardError(); }
  QByteArray readAllStandardOutput() override { return _process->readAllStandardOutput(); }
  QString description() const override;

  // The core's environment: this process's own, with the two switches the core's older forms
  // need. The tunnel service gives its core the same.
  static QProcessEnvironment coreEnvironment();

private:
  QProcess *_process;
  CoreLaunch _launch; // ties the core to the client while this object lives (until the core has ended)
  QString _executable;
  QStringList _arguments;
};
