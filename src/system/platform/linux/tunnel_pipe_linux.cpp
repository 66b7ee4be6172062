#include "platform/tunnel_pipe.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace TunnelPipe {

QString serviceName()
{
  return QStringLiteral("velka-tunnel");
}

QString open(QLocalSocket &socket, const QString &name)
{
  socket.connectToServer(name);
  return {};
}

bool listening(const QString &name)
{
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool there = probe.waitForConnected(500);
  probe.abort();
  return there;
}

Listener::Listener(QObject *parent) : QObject(parent) {}

Listener::~Listener() = default;

bool Listener::listen(const QString &name, Access)
{
  // A socket left behind by a service that ended is taken over; one that answers is not.
  if (listening(name)) {
    _error = QStringLiteral("another service holds ") + name;
    return false;
  }
  QLocalServer::removeServer(name);
  auto *server = new QLocalServer(this);
  // This user alone: the socket file is the user's, mode 0600, in the user's runtime folder.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    _error = server->errorString();
    delete server;
    return false;
  }
  connect(server, &QLocalServer::newConnection, this, [this, server] {
    while (QLocalSocket *socket = server->nextPendingConnection()) {
      socket->setParent(this);
      Q_EMIT connected(socket);
    }
  });
  return true;
}

} // namespace TunnelPipe
