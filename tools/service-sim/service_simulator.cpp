#include "service_simulator.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "fault_reader.h"
#include "service_state.h"
#include "sim_cipher.h"
#include "sim_http_server.h"
#include "sim_log.h"
#include "tls_material.h"

// A reply already encoded and waiting for its delay. The responder is what the server needs to
// answer later; the QPointer beside it turns null when the socket is destroyed, which is how
// writeReply() learns that the client has gone. Defined here so that the header can do with
// forward declarations.
struct ServiceSimulator::PendingReply
{
  QPointer<QTcpSocket> socket;
  std::unique_ptr<QHttpServerResponder> responder;
  SimReply reply;
};

namespace {

// The names end up in the recorded requests and the log, and answerAdmin() compares against
// "POST", so the spelling matters.
QString methodName(QHttpServerRequest::Method method)
{
  switch (method) {
  case QHttpServerRequest::Method::Get:
    return QStringLiteral("GET");
  case QHttpServerRequest::Method::Put:
    return QStringLiteral("PUT");
  case QHttpServerRequest::Method::Delete:
    return QStringLiteral("DELETE");
  case QHttpServerRequest::Method::Post:
    return QStringLiteral("POST");
  case QHttpServerRequest::Method::Head:
    return QStringLiteral("HEAD");
  case QHttpServerRequest::Method::Options:
    return QStringLiteral("OPTIONS");
  case QHttpServerRequest::Method::Patch:
    return QStringLiteral("PATCH");
  case QHttpServerRequest::Method::Connect:
    return QStringLiteral("CONNECT");
  case QHttpServerRequest::Method::Trace:
    return QStringLiteral("TRACE");
  default:
    return QStringLiteral("UNKNOWN");
  }
}

// Compact JSON on one line. The replace handler puts U+FFFD in place of invalid UTF-8, where the
// default would throw; spoil() can produce such bytes by cutting a text in the middle of a
// character.
QByteArray dump(const Json &json)
{
  return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Writing to a responder whose client has gone crashes the server: look at the socket first.
void writeReply(QHttpServerResponder &responder, const QPointer<QTcpSocket> &socket, const SimReply &reply)
{
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
    qCDebug(lcSim) << "the client left before its reply";
    return;
  }
  const auto status = QHttpServerResponder::StatusCode(reply.status);
  // Like a service behind a CDN or a load balancer, every reply sets a cookie; the client
  // must neither keep nor send it back.
  static int served = 0;
  const QByteArray cookie = "sim_affinity=" + QByteArray::number(++served) + "; Path=/; Secure; HttpOnly";
  if (reply.status == 204 || reply.status == 304)
    responder.write({{"Set-Cookie", cookie}}, status); // these carry no body
  else
    responder.write(reply.body, {{"Content-Type", reply.contentType}, {"Set-Cookie", cookie}}, status);
}

// The head of the reply and half of its body, then the connection closes: the length the head
// announces never arrives.
void writeTruncated(const QPointer<QTcpSocket> &socket, const SimReply &reply)
{
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  // The two limits keep the announced length above what is sent, even for tiny bodies: 101 bytes
  // announce 101 and send 50, one byte announces 2 and sends 1, an empty body announces 2 and
  // sends nothing.
  const QByteArray half = reply.body.left(std::max<qsizetype>(1, reply.body.size() / 2));
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\n";
  head += "Content-Type: " + reply.contentType + "\r\n";
  head += "Content-Length: " + QByteArray::number(std::max<qsizetype>(2, reply.body.size())) + "\r\n\r\n";
  socket->write(head + half);
  socket->flush();
  // The pause gives the written half time to leave before the connection closes. The socket is the
  // timer's context, so the call is dropped if the socket is destroyed first.
  QTimer::singleShot(50, socket, [socket] {
    if (socket) socket->disconnectFromHost();
  });
}

// The whole reply one byte at a time, its length announced at once: every byte restarts a
// client's idle limit, so only a limit on the whole exchange ends it.
void writeTrickle(const QPointer<QTcpSocket> &socket, const SimReply &reply, int pauseMs)
{
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\n";
  head += "Content-Type: " + reply.contentType + "\r\n";
  head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head);
  // The socket owns the timer, so a connection that is destroyed takes its timer along. The
  // precise type keeps short pauses close to the value asked for.
  auto *timer = new QTimer(socket);
  timer->setTimerType(Qt::PreciseTimer);
  auto sent = std::make_shared<qsizetype>(0);
  // Each tick sends one byte, and one more tick closes: a body of 5 bytes at 200 ms sends its
  // first byte at about 200 ms, its last at 1000 and disconnects at 1200. The position lives
  // behind a shared pointer because the lambda's own captures are const.
  QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = reply.body] {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
      timer->deleteLater();
      return;
    }
    if (*sent >= body.size()) {
      timer->deleteLater();
      socket->disconnectFromHost();
      return;
    }
    socket->write(body.mid((*sent)++, 1));
  });
  timer->start(pauseMs > 0 ? pauseMs : 200);
}

// A head with no length and the connection to be closed, then bytes of filler in pieces, as a
// server streams a body it does not measure; the connection closes after the last piece.
void writeStream(const QPointer<QTcpSocket> &socket, qsizetype bytes)
{
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n");
  // Counts down from the total; 20 MB leaves in 320 pieces of 64 KB. The timer of 0 ms runs once
  // per turn of the event loop, so other connections are served between the pieces.
  auto left = std::make_shared<qsizetype>(bytes);
  auto *timer = new QTimer(socket);
  QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left] {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
      timer->deleteLater();
      return;
    }
    if (*left <= 0) {
      timer->deleteLater();
      socket->disconnectFromHost();
      return;
    }
    // Without this limit the whole body would pile up in the socket's buffer when the client reads
    // slowly. Nothing is subtracted on such a tick, so the total stays right.
    if (socket->bytesToWrite() > 1024 * 1024) return; // the client reads slower than this writes
    const qsizetype piece = std::min<qsizetype>(*left, 64 * 1024);
    socket->write(QByteArray(piece, 'x'));
    *left -= piece;
  });
  timer->start(0);
}

// The hostile service's way with one value (see Hostility).
Json spoil(const Json &value, ServiceSimulator::Hostility how)
{
  using H = ServiceSimulator::Hostility;
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto &[key, member] : value.items())
      out[key] = spoil(member, how);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json &element : value)
      out.push_back(spoil(element, how));
    if (how == H::Nulls) out.push_back(nullptr);
    return out;
  }
  switch (how) {
  case H::WrongKinds:
    if (value.is_string()) return Json(qint64(value.get<std::string>().size()));
    if (value.is_number() || value.is_boolean()) return Json(value.dump());
    return Json::object(); // null
  case H::Nulls:
    return Json();
  case H::HugeStrings: {
    if (!value.is_string()) return value;
    std::string text;
    text.reserve(16 * 1024 + 64);
    while (text.size() < 16 * 1024)
      text += value.get<std::string>().substr(0, 20) + " a line of a huge text\n";
    return Json(text);
  }
  case H::DeepNesting: {
    Json nested = value;
    for (int level = 0; level < 40; ++level)
      nested = Json::array({nested});
    return nested;
  }
  default:
    return value;
  }
}

} // namespace

ServiceSimulator::ServiceSimulator(QObject *parent)
    : QObject(parent), _state(std::make_unique<ServiceState>(QDateTime::currentMSecsSinceEpoch()))
{
  _server = new SimHttpServer(
      [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) { onRequest(request, std::move(responder)); }, this);
  _pages = new SimHttpServer(
      [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        if (request.url().path().startsWith(QLatin1String("/pay/")) || request.url().path().startsWith(QLatin1String("/rules/")))
          onRequest(request, std::move(responder));
        else
          responder.write(QHttpServerResponder::StatusCode::NotFound);
      },
      this);
}

// Members go before the QObject children: delayed responders are dropped while the server and
// its sockets still exist.
ServiceSimulator::~ServiceSimulator() = default;

bool ServiceSimulator::start(quint16 port, const QString &tlsDir)
{
  // _port doubles as the mark of a running server. It is set after a successful listen(), so a
  // start that failed earlier can be tried again.
  if (_port != 0) {
    qCWarning(lcSim) << "the simulator is already listening on port" << _port;
    return false;
  }
  QString error;
  const std::optional<QSslConfiguration> ssl = TlsMaterial::create(tlsDir, &error);
  if (!ssl) {
    qCWarning(lcSim).noquote() << "cannot make the TLS certificates:" << error;
    return false;
  }
  _server->sslSetup(*ssl); // before listen(), or the server speaks plain HTTP
  const quint16 actual = _server->listen(QHostAddress::LocalHost, port);
  if (actual == 0) {
    qCWarning(lcSim) << "cannot listen on 127.0.0.1 port" << port;
    return false;
  }
  // Must be stored before baseUrl() is called, which reads it; the state would otherwise be told
  // port 0. The directory is made absolute so that caPath() still holds if the working directory
  // changes.
  _port = actual;
  _tlsDir = QDir(tlsDir).absolutePath();
  _state->setBaseUrl(baseUrl());
  // A failure here is not fatal: _pagesPort stays 0, pagesUrl() falls back to the HTTPS address,
  // and start() still succeeds.
  _pagesPort = _pages->listen(QHostAddress::LocalHost, 0);
  if (_pagesPort == 0)
    qCWarning(lcSim) << "cannot listen for the payment pages; orders point at the HTTPS address";
  else
    _state->setPagesUrl(pagesUrl());
  qCInfo(lcSim).noquote() << "payment pages at" << pagesUrl();
  qCInfo(lcSim).noquote() << "serving" << baseUrl() << "with the CA" << caPath();
  return true;
}

quint16 ServiceSimulator::port() const
{
  return _port;
}

QString ServiceSimulator::baseUrl() const
{
  return QStringLiteral("https://127.0.0.1:%1").arg(_port);
}

QString ServiceSimulator::pagesUrl() const
{
  return _pagesPort == 0 ? baseUrl() : QStringLiteral("http://127.0.0.1:%1").arg(_pagesPort);
}

QString ServiceSimulator::caPath() const
{
  return TlsMaterial::caPath(_tlsDir);
}

QString ServiceSimulator::tlsDir() const
{
  return _tlsDir;
}

void ServiceSimulator::setFault(const QString &path, Fault fault)
{
  // A count of 0 removes the fault, so a stored count is either positive, counted down by
  // onRequest(), or negative, which lasts until cleared. Inserting replaces the path's earlier
  // fault together with what was left of its count.
  if (fault.count == 0)
    _faults.remove(path);
  else
    _faults.insert(path, fault);
}

void ServiceSimulator::clearFaults()
{
  _faults.clear();
}

void ServiceSimulator::setDomains(const QStringList &domains)
{
  _state->setDomains(domains);
}

QList<ServiceSimulator::Request> ServiceSimulator::requests() const
{
  return _requests;
}

void ServiceSimulator::clearRequests()
{
  _requests.clear();
}

QList<Json> ServiceSimulator::reports() const
{
  return _state->reports();
}

int ServiceSimulator::requestCount(const QString &path) const
{
  // Compares the path alone, without the query, and counts since the last clearRequests(). Faulty
  // requests count too, even those that got no reply.
  return int(std::count_if(_requests.cbegin(), _requests.cend(), [&](const Request &r) { return r.path == path; }));
}

void ServiceSimulator::setMaxClient(int maxClient)
{
  _state->setMaxClient(maxClient);
}

void ServiceSimulator::addAccount(const QString &username, const QString &password, int level, qint64 expireTime)
{
  _state->addAccount(username, password, level, expireTime);
}

qint64 ServiceSimulator::signInElsewhere(const QString &username, const QString &uuid, const QString &osType)
{
  return _state->signInElsewhere(username, uuid, osType);
}

void ServiceSimulator::resetMessages(std::optional<qint64> datedFrom)
{
  _state->resetMessages(datedFrom);
}

void ServiceSimulator::setUpdate(bool hasNewVersion, bool isForce, const QString &updateContent)
{
  _state->setUpdate(hasNewVersion, isForce, updateContent);
}

void ServiceSimulator::setUpdatePackage(UpdatePackage package)
{
  _state->setUpdatePackage(package);
}

QString ServiceSimulator::releasePackagePath(const QString &os)
{
  return QStringLiteral("/packages/velka-9.9.0-%1-setup.exe").arg(os.toLower());
}

void ServiceSimulator::setPackage(const QString &name, const QByteArray &bytes)
{
  _state->setPackage(name, bytes);
}

void ServiceSimulator::setGroups(std::optional<QList<SimGroup>> groups)
{
  _state->setGroups(std::move(groups));
}

void ServiceSimulator::setCoreSwitches(std::optional<Json> switches)
{
  _state->setCoreSwitches(std::move(switches));
}

void ServiceSimulator::setLineConfig(std::optional<Json> config)
{
  _state->setLineConfig(std::move(config));
}

void ServiceSimulator::setRuleSetFolder(const QString &folder)
{
  _state->setRuleSetFolder(folder);
}

void ServiceSimulator::resetGroups()
{
  _state->resetGroups();
}

void ServiceSimulator::addMessage(const QString &title, const QString &content)
{
  _state->addMessage(title, content);
}

void ServiceSimulator::setHostility(Hostility hostility)
{
  _hostility = hostility;
}

std::optional<ServiceSimulator::Hostility> ServiceSimulator::hostilityFromName(const QString &name)
{
  // Names are matched exactly, case included. An unknown name gives nullopt, which is distinct
  // from Hostility::None.
  static const std::pair<Hostility, const char *> names[] = {{Hostility::None, "none"},
                                                             {Hostility::WrongKinds, "wrong-kinds"},
                                                             {Hostility::Nulls, "nulls"},
                                                             {Hostility::HugeStrings, "huge-strings"},
                                                             {Hostility::DeepNesting, "deep-nesting"}};
  for (const auto &[value, n] : names) {
    if (name == QLatin1String(n)) return value;
  }
  return std::nullopt;
}

void ServiceSimulator::setJsonStringReplies(bool on)
{
  _jsonStringReplies = on;
}

void ServiceSimulator::setKeyPairs(const SimCipher::KeyPair &reply, const SimCipher::KeyPair &config)
{
  // The reply pair is used here when envelopes are encrypted; the configuration pair goes to the
  // state. A delayed reply was encrypted when its request came in, so it keeps the earlier key.
  _replyPair = reply;
  _state->setConfigPair(config);
}

void ServiceSimulator::onRequest(const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder)
{
  Request request;
  request.method = methodName(httpRequest.method());
  request.path = httpRequest.url().path();
  request.query = httpRequest.url().query();
  for (const auto &[name, value] : httpRequest.headers()) {
    const QString key = QString::fromLatin1(name).toLower();
    const QString text = QString::fromUtf8(value);
    request.headers.insert(key, request.headers.contains(key) ? request.headers.value(key) + QStringLiteral(", ") + text : text);
  }
  request.body = httpRequest.body();

  if (request.path.startsWith(QLatin1String("/__admin/"))) {
    answerAdmin(request, std::move(responder));
    return;
  }
  _requests.append(request);
  Q_EMIT requestReceived(request.path);

  std::optional<Fault> fault;
  if (auto it = _faults.find(request.path); it != _faults.end()) {
    fault = *it;
    if (it->count > 0 && --it->count == 0) _faults.erase(it);
  }
  const bool plainPath = request.path == QLatin1String("/app/config");
  const auto faultEnvelope = [&](qint64 code, const QString &msg) {
    ServiceAnswer a;
    a.form = plainPath ? ServiceAnswer::PlainJson : ServiceAnswer::Envelope;
    a.json = ServiceState::envelope(code, msg);
    return a;
  };

  ServiceAnswer answer;
  SimReply reply;
  bool encoded = false;
  if (fault) {
    qCDebug(lcSim).noquote() << request.method << request.path << "fault" << FaultReader::kindName(fault->kind);
    switch (fault->kind) {
    case Fault::Hang:
      return; // the responder goes unused: nothing is ever sent, the connection stays open
    case Fault::Close: {
      const QPointer<QTcpSocket> socket = responder.socket();
      QTimer::singleShot(0, this, [socket] {
        if (socket) socket->abort();
      });
      return;
    }
    case Fault::Status:
      reply.status = fault->status;
      reply.body = dump(ServiceState::envelope(fault->status, QStringLiteral("HTTP %1 (simulated)").arg(fault->status)));
      reply.contentType = "application/json";
      encoded = true;
      break;
    case Fault::Garbage:
      reply.body = "%%% this is not a reply envelope %%%\n";
      reply.contentType = "text/plain; charset=utf-8";
      encoded = true;
      break;
    case Fault::Code401:
      answer = faultEnvelope(401, QStringLiteral("the session is not valid, please sign in again"));
      break;
    case Fault::CodeMinus1:
      answer = faultEnvelope(-1, QStringLiteral("a failure the client does not announce (simulated)"));
      break;
    case Fault::Refusal:
      answer = faultEnvelope(refusedCode, fault->msg);
      break;
    case Fault::HugeStream:
      writeStream(responder.socket(), fault->hugeBytes);
      return;
    case Fault::Redirect: {
      const QPointer<QTcpSocket> socket = responder.socket();
      if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
      const QByteArray status = QByteArray::number(fault->status ? fault->status : 307);
      // Written past the server (it has no redirect of its own): the connection closes after it,
      // so that nothing else is read from a connection the server's parser did not answer.
      socket->write("HTTP/1.1 " + status + " Moved\r\nLocation: " + fault->msg.toUtf8() +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->flush();
      socket->disconnectFromHost();
      return;
    }
    case Fault::Body:
      reply.body = fault->msg.toUtf8();
      reply.contentType = "text/plain; charset=utf-8";
      encoded = true;
      break;
    case Fault::Delay:
    case Fault::PlainJson:
    case Fault::Truncated:
    case Fault::Trickle:
      answer = _state->answer(request);
      break;
    case Fault::Huge:
      answer = _state->answer(request);
      if (answer.form != ServiceAnswer::Raw) answer.json["msg"] = std::string(size_t(std::max<qsizetype>(0, fault->hugeBytes)), 'x');
      break;
    }
  } else {
    answer = _state->answer(request);
  }

  if (_hostility != Hostility::None && !plainPath && answer.form == ServiceAnswer::Envelope) {
    // The envelope stays readable (a msg of the wrong kind fails it before its data is read):
    // msg is spoilt only where it stays text or goes null.
    answer.json["data"] = spoil(answer.json.value("data", Json()), _hostility);
    if (_hostility == Hostility::Nulls || _hostility == Hostility::HugeStrings)
      answer.json["msg"] = spoil(answer.json.value("msg", Json()), _hostility);
  }
  if (!encoded) {
    reply.status = answer.status;
    switch (answer.form) {
    case ServiceAnswer::Raw:
      reply.body = answer.body;
      reply.contentType = answer.contentType;
      break;
    case ServiceAnswer::PlainJson:
      reply.body = dump(answer.json);
      reply.contentType = "application/json";
      break;
    case ServiceAnswer::Envelope:
      if (fault && fault->kind == Fault::PlainJson) {
        reply.body = dump(answer.json);
        reply.contentType = "text/plain; charset=utf-8";
      } else {
        const QByteArray cipher = SimCipher::encrypt(dump(answer.json), _replyPair);
        if (_jsonStringReplies) {
          reply.body = dump(Json(cipher.toStdString()));
          reply.contentType = "application/json";
        } else {
          reply.body = cipher;
          reply.contentType = "text/plain; charset=utf-8";
        }
      }
      break;
    }
  }
  if (fault && !fault->contentType.isEmpty()) reply.contentType = fault->contentType;
  if (answer.form == ServiceAnswer::Envelope && !encoded) {
    qCDebug(lcSim).noquote() << request.method << request.path << "->" << QString::number(answer.json.value("code", qint64(0)));
  }
  if (fault && fault->kind == Fault::Truncated) {
    writeTruncated(responder.socket(), reply);
    return;
  }
  if (fault && fault->kind == Fault::Trickle) {
    writeTrickle(responder.socket(), reply, fault->delayMs);
    return;
  }
  send(std::move(responder), reply, fault && fault->kind == Fault::Delay ? fault->delayMs : 0);
}

void ServiceSimulator::answerAdmin(const Request &request, QHttpServerResponder &&responder)
{
  SimReply reply{200, "{\"ok\":true}", "application/json"};
  // Replaces the prepared success reply, so each failing branch below needs one call and the
  // single write at the end serves them all.
  const auto fail = [&reply](int status, const QString &error) {
    qCWarning(lcSim).noquote() << "admin request refused:" << error;
    reply = SimReply{status, dump(Json{{"error", error.toStdString()}}), "application/json"};
  };
  if (request.method != QLatin1String("POST")) {
    fail(405, QStringLiteral("the admin endpoints take POST"));
  } else if (request.path == QLatin1String("/__admin/clear")) {
    clearFaults();
  } else if (request.path == QLatin1String("/__admin/fault")) {
    // Parsing with exceptions turned off yields a discarded value for broken JSON, which is passed
    // on to FaultReader like any other body. The fault is set when it returns a result; otherwise
    // its error text goes back with status 400.
    const Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    QString error;
    if (const auto parsed = FaultReader::fromJson(body, &error))
      setFault(parsed->path, parsed->fault);
    else
      fail(400, error);
  } else {
    fail(404, QStringLiteral("no admin endpoint %1").arg(request.path));
  }
  writeReply(responder, responder.socket(), reply);
}

void ServiceSimulator::send(QHttpServerResponder &&responder, const SimReply &reply, int delayMs)
{
  const QPointer<QTcpSocket> socket = responder.socket();
  if (delayMs <= 0) {
    writeReply(responder, socket, reply);
    return;
  }
  // The timer carries a number instead of a pointer, so flushPending() can check whether the entry
  // still exists. The simulator is the timer's context: once it is destroyed, the call does not
  // come.
  const quint64 id = _nextPendingId++;
  _pending.emplace(
      id, std::make_unique<PendingReply>(PendingReply{socket, std::make_unique<QHttpServerResponder>(std::move(responder)), reply}));
  QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, id] { flushPending(id); });
}

void ServiceSimulator::flushPending(quint64 id)
{
  const auto it = _pending.find(id);
  if (it == _pending.end()) return;
  // Moved out and erased before the write, so the map no longer holds the reply whatever happens
  // next. The local pointer frees the responder on return, also when the client has left and
  // nothing is written.
  const std::unique_ptr<PendingReply> pending = std::move(it->second);
  _pending.erase(it);
  writeReply(*pending->responder, pending->socket, pending->reply);
}
