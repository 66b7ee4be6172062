#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// A listener on loopback that takes connections and never speaks: TLS never starts, so a
// client's connect limit passes. Its base URL stands for an address that cannot be reached.
class SilentListener : public QTcpServer
{
public:
  explicit SilentListener(QObject *parent = nullptr) : QTcpServer(parent)
  {
    if (!listen(QHostAddress::LocalHost)) qFatal("no port for the silent listener");
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = nextPendingConnection()) {
        socket->setParent(this);
        ++_connections;
      }
    });
  }
  QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
  QString plainBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
  int connections() const { return _connections; }

private:
  int _connections = 0;
};
