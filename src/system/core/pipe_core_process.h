#pragma once

#include <QByteArray>
#include <QString>

#include "core/core_process.h"
#include "core/tunnel_protocol.h"

class QLocalSocket;

// One core that the tunnel service runs for this client, asked over the service's pipe
// (platform/tunnel_pipe.h, core/tunnel_protocol.h). Each run has a connection of its own, and
// the service ends the core when it closes: when this object goes, or the client does.
class PipeCoreProcess : public CoreProcess
{
  Q_OBJECT
public:
  PipeCoreProcess(QString pipe, QByteArray configuration, QObject *parent = nullptr);

  void start() override;
  State state() const override { return _state; }
  void askToEnd() override;
  // The service kills a core that does not end within its grace; it cannot be hurried.
  void kill() override { askToEnd(); }
  QByteArray readAllStandardError() override { return std::exchange(_stderr, QByteArray()); }
  QByteArray readAllStandardOutput() override { return std::exchange(_stdout, QByteArray()); }
  QString description() const override;

private:
  void _greet();
  void _call(TunnelProtocol::Call::Kind kind);
  void _read();
  void _take(const TunnelProtocol::Answer &answer);
  void _failStart(const QString &why);
  void _gone(const QString &why);

  QString _pipe;
  QByteArray _configuration;
  QLocalSocket *_socket = nullptr;
  TunnelProtocol::FrameReader _reader;
  State _state = State::notRunning;
  qint64 _lastId = 0;
  qint64 _versionId = 0;
  qint64 _startId = 0;
  qulonglong _run = 0;
  bool _endWanted = false;
  QByteArray _stderr;
  QByteArray _stdout;
};
