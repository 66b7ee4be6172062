#pragma once

#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerResponder>

#include <functional>

// The HTTP(S) server under the simulator: every request, whatever its path and method, goes
// to one handler, which may answer at once, keep the responder to answer later, or drop it.
// (QHttpServer's router matches path patterns; the simulator wants every path, unknown ones
// included, so it takes the requests one level lower.)
class SimHttpServer : public QAbstractHttpServer
{
public:
  using Handler = std::function<void(const QHttpServerRequest &, QHttpServerResponder &&)>;

  explicit SimHttpServer(Handler handler, QObject *parent = nullptr);

protected:
  bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
  void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
  Handler _handler;
};
