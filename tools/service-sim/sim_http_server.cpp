/*
 * Hands each request, with a responder made for its socket, to the handler given at construction.
 */
#include "sim_http_server.h"

#include <QtHttpServer/QHttpServerRequest>

#include <utility>

SimHttpServer::SimHttpServer(Handler handler, QObject *parent) : QAbstractHttpServer(parent), _handler(std::move(handler)) {}

bool SimHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
  _handler(request, makeResponder(request, socket));
  // The request counts as taken even when the handler drops the responder.
  return true;
}

void SimHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
  // Not reached: handleRequest takes every request.
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
