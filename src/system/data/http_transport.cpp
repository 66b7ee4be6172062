#include "data/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

#include "common/base_url_policy.h"
#include "common/precise_sleep.h"
#include "common/transport_error.h"
#include "data/http_log.h"
#include "data/tls_warm_up.h"

namespace {

QList<QSslCertificate> &extraCas()
{
  static QList<QSslCertificate> cas;
  return cas;
}

QList<QPointer<QNetworkAccessManager>> &managers()
{
  static QList<QPointer<QNetworkAccessManager>> list;
  return list;
}

using Kind = TransportError::Kind;

enum class Phase { Connecting, Sending, Receiving };

// How Qt's outcomes map onto the failure kinds.
//  - Qt has one transfer timeout, not three, so the client times the phases itself:
//    connecting lasts until the TLS session is up (or, on a reused connection, until the
//    request is out); sending until Qt reports the request sent, restarted by upload
//    progress; receiving from then on, restarted by every piece of the reply. When a limit
//    passes the reply is aborted, which Qt reports as OperationCanceledError, and the
//    client's own note of the phase decides the kind.
//  - Any reply with an HTTP status is a reply, unless its connection failed before the
//    body was whole: 2xx is success, anything else BadStatus with the status and body
//    (Qt's ContentNotFoundError, ServiceUnavailableError and the like carry the status).
//  - SslHandshakeFailedError (untrusted certificate, wrong host name) is TlsCertificate.
//  - Refused, closed, host not found, temporary network failure, proxy trouble are
//    Connection; Qt's own TimeoutError (a socket that never connected) is ConnectTimeout.
//  - OperationCanceledError without a limit having passed is Cancelled.
//  - InsecureRedirectError is a redirect out of the request's origin, which the policy
//    refused: Refused.
//  - Everything else (protocol failures, too many redirects) is Other.
Kind kindOf(QNetworkReply::NetworkError error)
{
  switch (error) {
  case QNetworkReply::TimeoutError:
    return Kind::ConnectTimeout;
  case QNetworkReply::SslHandshakeFailedError:
    return Kind::TlsCertificate;
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::RemoteHostClosedError:
  case QNetworkReply::HostNotFoundError:
  case QNetworkReply::TemporaryNetworkFailureError:
  case QNetworkReply::NetworkSessionFailedError:
  case QNetworkReply::BackgroundRequestNotAllowedError:
  case QNetworkReply::UnknownNetworkError:
  case QNetworkReply::ProxyConnectionRefusedError:
  case QNetworkReply::ProxyConnectionClosedError:
  case QNetworkReply::ProxyNotFoundError:
  case QNetworkReply::ProxyTimeoutError:
  case QNetworkReply::ProxyAuthenticationRequiredError:
  case QNetworkReply::UnknownProxyError:
    return Kind::Connection;
  case QNetworkReply::OperationCanceledError:
    return Kind::Cancelled;
  case QNetworkReply::InsecureRedirectError:
    return Kind::Refused;
  default:
    return Kind::Other;
  }
}

Kind timeoutKind(Phase phase)
{
  switch (phase) {
  case Phase::Connecting:
    return Kind::ConnectTimeout;
  case Phase::Sending:
    return Kind::SendTimeout;
  default:
    return Kind::ReceiveTimeout;
  }
}

const char *kindName(Kind kind)
{
  switch (kind) {
  case Kind::ConnectTimeout:
    return "connect timeout";
  case Kind::SendTimeout:
    return "send timeout";
  case Kind::ReceiveTimeout:
    return "receive timeout";
  case Kind::TlsCertificate:
    return "TLS certificate failure";
  case Kind::Connection:
    return "connection error";
  case Kind::BadStatus:
    return "bad status";
  case Kind::Cancelled:
    return "cancelled";
  case Kind::Format:
    return "format error";
  case Kind::TooLarge:
    return "reply too large";
  case Kind::Refused:
    return "refused";
  case Kind::Storage:
    return "storage failure";
  default:
    return "transport error";
  }
}

QSslConfiguration sslConfiguration()
{
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  if (!extraCas().isEmpty()) config.addCaCertificates(extraCas());
  return config; // peer verification stays on: there is no way to turn it off
}

} // namespace

HttpTransport::HttpTransport(Options options, QObject *parent)
    : QObject(parent), _options(std::move(options)), _manager(new QNetworkAccessManager(this))
{
  _manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  managers().append(_manager);
}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
  extraCas() = certificates;
  for (const auto &m : managers()) {
    if (m) m->clearConnectionCache();
  }
}

bool HttpTransport::isRepeatable(const TransportError &error)
{
  switch (error.kind) {
  case Kind::Cancelled:
  case Kind::Format:
  case Kind::TooLarge: // the same request gets the same reply
  case Kind::Refused:
  case Kind::Storage:
    return false;
  case Kind::BadStatus: {
    static const QList<int> repeatable = {408, 429, 440, 460, 499, 500, 502, 503, 504, 520, 521, 522, 523, 524, 525, 527, 598, 599};
    return !error.status || repeatable.contains(*error.status);
  }
  default:
    return true;
  }
}

QCoro::Task<HttpReply> HttpTransport::send(HttpRequest request)
{
  for (int attempt = 0;; ++attempt) {
    std::optional<TransportError> failure;
    try {
      co_return co_await _attempt(request);
    } catch (const TransportError &e) {
      failure = e;
    }
    if (attempt >= _options.maxRepeats || !isRepeatable(*failure)) throw *failure;
    const auto delay = attempt < _options.repeatDelays.size() ? _options.repeatDelays.at(attempt) : std::chrono::milliseconds(1000);
    if (_options.logRequests)
      qCDebug(lcHttp).noquote() << "repeat" << (attempt + 1) << "after" << delay.count() << "ms:" << request.url.toString();
    co_await preciseSleep(delay);
  }
}

QCoro::Task<HttpReply> HttpTransport::_attempt(const HttpRequest &request)
{
  if (!BaseUrlPolicy::allows(request.url)) {
    // Not sent at all: the request's headers and body would cross the network in the clear.
    if (_options.logRequests) qCDebug(lcHttp).noquote() << "<-- refused: not https" << request.url.toString(QUrl::RemoveUserInfo);
    throw TransportError(Kind::Refused, "refused: " + request.url.toString(QUrl::RemoveUserInfo).toStdString() +
                                            " is not an https:// address (plain http only to a loopback address)");
  }
  co_await TlsWarmUp::ready();
  if (request.cancel && request.cancel->isCancelled()) throw TransportError(Kind::Cancelled, "cancelled before it was sent");
  QNetworkRequest req(request.url);
  for (const auto &[name, value] : request.headers)
    req.setRawHeader(name, value);
  if (request.body) req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  req.setSslConfiguration(sslConfiguration());
  // The service speaks through headers only: a cookie it sets is neither kept nor sent back.
  req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  if (_options.logRequests) {
    QByteArray headers;
    for (const auto &[name, value] : request.headers)
      headers += name + ": " + HttpLog::headerForLog(name, value) + "; ";
    qCDebug(lcHttp).noquote() << "-->" << request.method << request.url.toString() << headers
                              << (request.body ? HttpLog::bodyForLog(*request.body) : QByteArray());
  }

  QNetworkReply *reply =
      request.body ? _manager->sendCustomRequest(req, request.method, *request.body) : _manager->sendCustomRequest(req, request.method);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });

  // The phase clock and the deadline; the connections die with the timers, so nothing runs
  // after this returns.
  QTimer clock;
  clock.setSingleShot(true);
  QTimer deadline;
  deadline.setSingleShot(true);
  Phase phase = Phase::Connecting;
  std::optional<Phase> timedOut;
  bool pastDeadline = false;
  std::optional<qint64> tooLarge; // the size that broke the cap
  bool cancelled = false;
  std::optional<std::string> storageFailure; // what the sink said when it could not take a piece
  // With a sink, a successful reply's body goes there as it arrives; an error page stays in
  // memory (it is small, and capped) to be reported.
  auto sinkTakes = [&] {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return request.sink && status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
  };
  auto drain = [&] {
    if (!sinkTakes() || storageFailure || tooLarge || cancelled) return;
    const QByteArray piece = reply->readAll();
    if (piece.isEmpty()) return;
    if (std::optional<std::string> refusal = request.sink(piece)) {
      storageFailure = std::move(refusal);
      reply->abort();
    }
  };
  auto enter = [&](Phase next) {
    phase = next;
    clock.start(next == Phase::Connecting ? request.timeouts.connect
                : next == Phase::Sending  ? request.timeouts.send
                                          : request.timeouts.receive);
  };
  enter(Phase::Connecting);
  deadline.start(request.timeouts.total);
  QObject::connect(reply, &QNetworkReply::encrypted, &clock, [&] {
    if (phase == Phase::Connecting) enter(Phase::Sending);
  });
  QObject::connect(reply, &QNetworkReply::uploadProgress, &clock, [&](qint64 sent, qint64) {
    if (phase != Phase::Receiving && sent > 0) enter(Phase::Sending);
  });
  QObject::connect(reply, &QNetworkReply::requestSent, &clock, [&] { enter(Phase::Receiving); });
  auto overCap = [&](qint64 size) {
    if (tooLarge || size <= request.maxReplyBytes) return false;
    tooLarge = size;
    reply->abort();
    return true;
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &clock, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && overCap(length.toLongLong())) return;
    enter(Phase::Receiving);
  });
  // Qt keeps the whole body until it is read: what it holds, decompressed, is what counts.
  QObject::connect(reply, &QNetworkReply::downloadProgress, &clock, [&](qint64 received, qint64 total) {
    if (overCap(std::max(received, reply->bytesAvailable()))) return;
    enter(Phase::Receiving);
    if (request.progress && sinkTakes()) request.progress(received, total);
  });
  QObject::connect(reply, &QIODevice::readyRead, &clock, drain);
  if (request.cancel) {
    QObject::connect(request.cancel, &HttpCancel::cancelled, &clock, [&] {
      cancelled = true;
      reply->abort();
    });
  }
  QObject::connect(&clock, &QTimer::timeout, reply, [&] {
    timedOut = phase;
    reply->abort();
  });
  QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
    timedOut = phase;
    pastDeadline = true;
    reply->abort();
  });

  co_await reply;
  clock.stop();
  deadline.stop();
  drain(); // what came with the end

  if (cancelled) throw TransportError(Kind::Cancelled, "cancelled: " + request.url.toString(QUrl::RemoveUserInfo).toStdString());
  if (storageFailure) {
    const std::string what =
        "the body of " + request.url.toString(QUrl::RemoveUserInfo).toStdString() + " could not be stored: " + *storageFailure;
    qCWarning(lcHttp).noquote() << QString::fromStdString(what);
    throw TransportError(Kind::Storage, what);
  }

  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (tooLarge) {
    const std::string what = "reply too large (" + std::to_string(*tooLarge) + " bytes, the cap is " +
                             std::to_string(request.maxReplyBytes) + ") for " + request.url.toString().toStdString();
    qCWarning(lcHttp).noquote() << QString::fromStdString(what);
    throw TransportError(Kind::TooLarge, what, statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt);
  }
  if (timedOut) {
    const Kind kind = timeoutKind(*timedOut);
    std::string what = std::string(kindName(kind)) + " for " + request.url.toString().toStdString();
    if (pastDeadline) what += " (the whole request took longer than " + std::to_string(request.timeouts.total.count()) + " ms)";
    if (_options.logRequests) qCDebug(lcHttp).noquote() << "<-- " << QString::fromStdString(what);
    throw TransportError(kind, what);
  }
  // A reply cut short (the connection closed before the body its head announced) carries a
  // status too: failures of the connection and of a proxy (Qt's codes below 201) come first.
  const QNetworkReply::NetworkError error = reply->error();
  const bool connectionFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
  if (statusAttr.isValid() && !connectionFailed) {
    HttpReply result;
    result.status = statusAttr.toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (_options.logRequests)
      qCDebug(lcHttp).noquote() << "<--" << result.status << request.url.toString() << result.body.size() << "bytes";
    if (result.status >= 200 && result.status <= 299) co_return result;
    throw TransportError(Kind::BadStatus, "HTTP status " + std::to_string(result.status) + " for " + request.url.toString().toStdString(),
                         result.status, result.body);
  }
  const Kind kind = kindOf(error);
  if (kind == Kind::Refused) {
    // The redirect's target, for the log: the reply's Location (Qt does not keep it otherwise).
    const QUrl target = request.url.resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
    const std::string what = "refused: a redirect from " + request.url.toString().toStdString() + " to another origin (" +
                             target.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery).toStdString() + ")";
    qCWarning(lcHttp).noquote() << QString::fromStdString(what);
    throw TransportError(kind, what);
  }
  if (_options.logRequests) qCDebug(lcHttp).noquote() << "<--" << kindName(kind) << request.url.toString() << reply->errorString();
  throw TransportError(kind, std::string(kindName(kind)) + ": " + reply->errorString().toStdString());
}
