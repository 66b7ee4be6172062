#include "core/pipe_core_process.h"

#include <QLocalSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "platform/core_log.h"
#include "platform/tunnel_pipe.h"

PipeCoreProcess::PipeCoreProcess(QString pipe, QByteArray configuration, QObject *parent)
    : CoreProcess(parent), _pipe(std::move(pipe)), _configuration(std::move(configuration))
{}

QString PipeCoreProcess::description() const
{
  return QStringLiteral("the tunnel service (pipe %1)").arg(_pipe);
}

void PipeCoreProcess::start()
{
  _state = State::starting;
  _socket = new QLocalSocket(this);
  connect(_socket, &QLocalSocket::connected, this, &PipeCoreProcess::_greet);
  connect(_socket, &QLocalSocket::readyRead, this, &PipeCoreProcess::_read);
  connect(_socket, &QLocalSocket::disconnected, this, [this] { _gone(QStringLiteral("it closed the connection")); });
  connect(_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
    if (error != QLocalSocket::PeerClosedError) _gone(_socket->errorString());
  });
  const QString why = TunnelPipe::open(*_socket, _pipe);
  // The caller connects to started() and failedToStart() once start() returns.
  if (!why.isEmpty()) {
    QTimer::singleShot(0, this, [this, why] { _failStart(why); });
    return;
  }
  // A pipe opened at once comes connected, with the signal or without it.
  if (_socket->state() == QLocalSocket::ConnectedState) _greet();
}

void PipeCoreProcess::_greet()
{
  // The version first: a start goes only to a service that speaks this protocol.
  if (_versionId == 0) _call(TunnelProtocol::Call::Kind::version);
}

void PipeCoreProcess::askToEnd()
{
  if (_state == State::starting) {
    _endWanted = true; // once the service has started it
    return;
  }
  if (_state == State::running) _call(TunnelProtocol::Call::Kind::stop);
}

void PipeCoreProcess::_call(TunnelProtocol::Call::Kind kind)
{
  TunnelProtocol::Call call;
  call.id = ++_lastId;
  call.kind = kind;
  if (kind == TunnelProtocol::Call::Kind::version) _versionId = call.id;
  if (kind == TunnelProtocol::Call::Kind::start) {
    _startId = call.id;
    call.configuration = _configuration;
  }
  _socket->write(TunnelProtocol::frame(TunnelProtocol::message(call)));
}

void PipeCoreProcess::_read()
{
  _reader.append(_socket->readAll());
  try {
    while (const auto message = _reader.next()) {
      _take(TunnelProtocol::readAnswer(*message));
      if (_state == State::notRunning) return;
    }
  } catch (const TunnelProtocol::ProtocolError &e) {
    _gone(QStringLiteral("it does not speak the protocol: ") + QString::fromUtf8(e.what()));
    _socket->abort();
  }
}

void PipeCoreProcess::_take(const TunnelProtocol::Answer &answer)
{
  using Kind = TunnelProtocol::Answer::Kind;
  if (answer.kind == Kind::output) {
    // Each run has its connection: what comes on it is this run's.
    if (answer.stream == QLatin1String("stdout")) {
      _stdout += answer.data;
      Q_EMIT readyReadStandardOutput();
    } else {
      _stderr += answer.data;
      Q_EMIT readyReadStandardError();
    }
    return;
  }
  if (answer.kind == Kind::ended) {
    if (_state != State::running || answer.run != _run) return;
    _state = State::notRunning;
    Q_EMIT finished(answer.code, answer.crashed);
    return;
  }
  if (answer.id == _versionId && _state == State::starting) {
    if (!answer.error.isEmpty()) return _failStart(answer.why);
    if (answer.protocol != TunnelProtocol::version)
      return _failStart(QStringLiteral("it is of another version (%1, protocol %2; this client speaks %3): install Velka again")
                            .arg(answer.serviceVersion)
                            .arg(answer.protocol)
                            .arg(TunnelProtocol::version));
    _call(TunnelProtocol::Call::Kind::start);
    return;
  }
  if (answer.id == _startId && _state == State::starting) {
    if (!answer.error.isEmpty()) return _failStart(answer.why);
    _run = answer.run;
    _state = State::running;
    Q_EMIT started();
    if (_endWanted) _call(TunnelProtocol::Call::Kind::stop);
    return;
  }
  if (!answer.error.isEmpty()) qCWarning(lcCore).noquote() << "the tunnel service:" << answer.why;
}

void PipeCoreProcess::_failStart(const QString &why)
{
  if (_state != State::starting) return;
  _state = State::notRunning;
  Q_EMIT failedToStart(QStringLiteral("the tunnel service: ") + why);
}

void PipeCoreProcess::_gone(const QString &why)
{
  if (_state == State::starting) return _failStart(why);
  if (_state != State::running) return;
  // The service went (it was stopped, or crashed): its core went with it, and no end is told.
  qCWarning(lcCore).noquote() << "the tunnel service went while its core ran:" << why;
  _state = State::notRunning;
  Q_EMIT finished(-1, true);
}
