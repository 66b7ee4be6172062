#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "core/tunnel_protocol.h"
#include "platform/tunnel_pipe.h"

class QLocalSocket;
class TunnelRunner;

// The runner's front for clients on the service's pipe (core/tunnel_protocol.h): each connection
// is one caller, and its tunnel ends when it closes. Who may connect is the pipe's access list
// (TunnelPipe::Access): the interactive users for the installed service on Windows.
class TunnelPipeServer : public QObject
{
  Q_OBJECT
public:
  explicit TunnelPipeServer(TunnelRunner &runner, QObject *parent = nullptr);

  bool listen(const QString &name, TunnelPipe::Access access);
  QString errorString() const { return _listener->errorString(); }

private:
  struct Client
  {
    QPointer<QLocalSocket> socket;
    TunnelProtocol::FrameReader reader;
  };

  void _accept(QLocalSocket *socket);
  void _read(const QString &caller);
  void _answer(const QString &caller, const TunnelProtocol::Call &call);
  void _send(const QString &caller, const TunnelProtocol::Answer &answer);

  TunnelRunner &_runner;
  TunnelPipe::Listener *_listener;
  QHash<QString, Client *> _clients;
  quint64 _connections = 0;
};
