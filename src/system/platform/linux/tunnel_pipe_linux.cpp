#include "platform/tunnel_pipe.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// In the user's runtime folder (mode 0700), not the shared temporary one, where anyone could
// take a name first.
QString socketPath(const QString &name)
{
  if (QDir::isAbsolutePath(name)) return name;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name);
}

} // namespace

namespace TunnelPipe {

QString serviceName()
{
  return QStringLiteral("velka-tunnel");
}

QString open(QLocalSocket &socket, const QString &name)
{
  socket.connectToServer(socketPath(name));
  return {};
}

bool listening(const QString &name)
{
  QLocalSocket probe;
  probe.connectToServer(socketPath(name));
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
  QLocalServer::removeServer(socketPath(name));
  auto *server = new QLocalServer(this);
  // This user alone: the socket file is the user's, mode 0600, in the user's runtime folder.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socketPath(name))) {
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
