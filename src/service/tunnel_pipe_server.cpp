/*
 * Carries calls from pipe connections to the runner and the runner's answers and events back.
 * _accept gives each connection a caller name, _read cuts its bytes into messages, _answer hands
 * each call to the runner or replies itself, and _send writes the frame. The name, not a pointer,
 * ties these together: a late answer or event looks its client up again in _clients and is dropped
 * if the connection has gone.
 */
#include "tunnel_pipe_server.h"

#include <QLocalSocket>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include "tunnel_runner.h"
#include "velka_build_config.h"

Q_DECLARE_LOGGING_CATEGORY(lcService)

namespace {

// There is no default case, so a compiler can warn when an outcome is added without a name here.
QString errorName(TunnelRunner::Outcome outcome)
{
  switch (outcome) {
  case TunnelRunner::Outcome::refused:
    return QStringLiteral("refused");
  case TunnelRunner::Outcome::notAuthorized:
    return QStringLiteral("not-authorized");
  case TunnelRunner::Outcome::busy:
    return QStringLiteral("busy");
  case TunnelRunner::Outcome::failed:
    return QStringLiteral("failed");
  case TunnelRunner::Outcome::done:
    break;
  }
  return {};
}

} // namespace

TunnelPipeServer::TunnelPipeServer(TunnelRunner &runner, QObject *parent)
    : QObject(parent), _runner(runner), _listener(new TunnelPipe::Listener(this))
{
  connect(_listener, &TunnelPipe::Listener::connected, this, &TunnelPipeServer::_accept);
  // Output and the end of a run are events, not replies: they carry the run's number and no call
  // id, and go to the owner's connection alone.
  connect(&_runner, &TunnelRunner::output, this, [this](const QString &owner, qulonglong run, const QString &stream, const QByteArray &data) {
    TunnelProtocol::Answer answer;
    answer.kind = TunnelProtocol::Answer::Kind::output;
    answer.run = run;
    answer.stream = stream;
    answer.data = data;
    _send(owner, answer);
  });
  connect(&_runner, &TunnelRunner::ended, this, [this](const QString &owner, qulonglong run, int code, bool crashed) {
    TunnelProtocol::Answer answer;
    answer.kind = TunnelProtocol::Answer::Kind::ended;
    answer.run = run;
    answer.code = code;
    answer.crashed = crashed;
    _send(owner, answer);
  });
}

bool TunnelPipeServer::listen(const QString &name, TunnelPipe::Access access)
{
  return _listener->listen(name, access);
}

void TunnelPipeServer::_accept(QLocalSocket *socket)
{
  // Callers are named by the service, never by what they send; a name is never used again.
  const QString caller = QStringLiteral("pipe-%1").arg(++_connections);
  // The server takes the socket over; the Client record beside it is freed by the disconnected
  // handler below.
  socket->setParent(this);
  auto *client = new Client{socket, {}};
  _clients.insert(caller, client);
  connect(socket, &QLocalSocket::readyRead, this, [this, caller] { _read(caller); });
  connect(socket, &QLocalSocket::disconnected, this, [this, caller] {
    // The record is taken out before the runner is told, so whatever the ending core still writes
    // finds no client and is dropped. A repeated signal finds nothing and returns.
    Client *gone = _clients.take(caller);
    if (!gone) return;
    if (gone->socket) gone->socket->deleteLater();
    delete gone;
    _runner.callerLeft(caller);
  });
  // Bytes that came before readyRead was connected raise no signal here, so a first call sent at
  // once would otherwise wait for more data.
  if (socket->bytesAvailable() > 0) _read(caller);
}

void TunnelPipeServer::_read(const QString &caller)
{
  Client *client = _clients.value(caller);
  if (!client || !client->socket) return;
  client->reader.append(client->socket->readAll());
  // One read can bring several calls: the loop answers them in order until the reader has no
  // further message.
  try {
    while (const auto message = client->reader.next()) _answer(caller, TunnelProtocol::readCall(*message));
  } catch (const TunnelProtocol::ProtocolError &e) {
    // A protocol error ends the connection, since the bytes after it cannot be relied on to start
    // a message. The answer carries no call id.
    qCWarning(lcService).noquote() << "the client" << caller << "does not speak the protocol:" << e.what();
    TunnelProtocol::Answer answer;
    answer.error = QStringLiteral("protocol");
    answer.why = QString::fromUtf8(e.what());
    _send(caller, answer);
    // The client is looked up again because it may have gone meanwhile. disconnectFromServer lets
    // the pending answer be written before it closes.
    if (Client *still = _clients.value(caller); still && still->socket) still->socket->disconnectFromServer();
  }
}

void TunnelPipeServer::_answer(const QString &caller, const TunnelProtocol::Call &call)
{
  using Kind = TunnelProtocol::Call::Kind;
  QPointer<TunnelPipeServer> self(this);
  const qint64 id = call.id;
  // The runner may call this much later, after an earlier core has ended and a new one has
  // started, so it holds copies and a guarded pointer. Replies can therefore overtake one another:
  // a state call sent after a start may be answered first, and the id tells them apart.
  const auto reply = [self, caller, id](const TunnelRunner::Result &result) {
    if (!self) return;
    TunnelProtocol::Answer answer;
    answer.id = id;
    answer.error = errorName(result.outcome);
    answer.why = result.why;
    answer.run = result.run;
    self->_send(caller, answer);
  };
  switch (call.kind) {
  case Kind::start:
    _runner.start(caller, call.configuration, reply);
    break;
  case Kind::stop:
    _runner.stop(caller, reply);
    break;
  case Kind::state: {
    TunnelProtocol::Answer answer;
    answer.id = id;
    answer.state = _runner.state(caller);
    _send(caller, answer);
    break;
  }
  case Kind::version: {
    TunnelProtocol::Answer answer;
    answer.id = id;
    answer.serviceVersion = QString::fromLatin1(BuildConfig::version);
    answer.protocol = TunnelProtocol::version;
    _send(caller, answer);
    break;
  }
  }
}

void TunnelPipeServer::_send(const QString &caller, const TunnelProtocol::Answer &answer)
{
  Client *client = _clients.value(caller);
  if (!client || !client->socket) return;
  client->socket->write(TunnelProtocol::frame(TunnelProtocol::message(answer)));
}
