#include "data/http_api.h"

#include <QPointer>
#include <QScopeGuard>

#include <memory>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>
#include <zlib.h>

#include "common/base_resp_error.h"
#include "common/log_text.h"
#include "common/transport_error.h"
#include "common/type_error.h"
#include "common/unexpected_status_error.h"
#include "data/encrypt_utils.h"
#include "data/http_log.h"
#include "model/base_resp.h"
#include "state/profile.h"
#include "json/json_depth.h"

HttpApi::HttpApi(const Profile &profile, QObject *parent) : HttpApi(profile, Timing{}, parent) {}

HttpApi::HttpApi(const Profile &profile, const Timing &timing, QObject *parent)
    : QObject(parent), _profile(profile), _timing(timing),
      _transport(new HttpTransport({.maxRepeats = 2, .repeatDelays = {timing.firstRepeat, timing.secondRepeat}, .logRequests = true}, this))
{}

QList<std::pair<QByteArray, QByteArray>> HttpApi::_buildHeaders() const
{
  const GlobalData &data = _profile.record();
  QList<std::pair<QByteArray, QByteArray>> headers{{"version", "2.0"}};
  if (data.account.token) headers.append({"Authorization", "Bearer " + data.account.token->toUtf8()});
  if (data.account.userDevice.uuid)
    headers.append({"device", QByteArray::fromStdString(data.account.userDevice.toJson().dump()).toBase64()});
  return headers;
}

HttpApi::Send HttpApi::_sender(QByteArray method, QString path, std::optional<Json> body, HttpTimeouts timeouts)
{
  std::optional<QByteArray> bytes;
  if (body) bytes = QByteArray::fromStdString(body->dump());
  // The address and headers are taken each time it runs: a repeat after a base-URL change
  // goes to the new address.
  auto sentToken = std::make_shared<std::optional<QString>>();
  auto run = [this, method, path, bytes, timeouts, sentToken]() {
    HttpRequest request;
    request.method = method;
    request.url = QUrl(_profile.record().service.baseApiUrl + path);
    request.headers = _buildHeaders();
    request.body = bytes;
    request.timeouts = timeouts;
    *sentToken = _profile.record().account.token;
    return _transport->send(std::move(request));
  };
  return {run, sentToken};
}

// The path is taken by value because a coroutine's reference parameters could dangle once it
// suspends.
QCoro::Task<Json> HttpApi::getData(QString path)
{
  Send send = _sender("GET", std::move(path), std::nullopt, _timing.timeouts);
  co_return co_await _request(std::move(send), 0);
}

QCoro::Task<Json> HttpApi::postData(QString path, std::optional<Json> body, Limits limits)
{
  HttpTimeouts timeouts = _timing.timeouts;
  if (limits == Limits::report) {
    timeouts.send = _timing.reportSend;
    timeouts.receive = _timing.reportReceive;
    timeouts.total = _timing.reportTotal;
  }
  Send send = _sender("POST", std::move(path), std::move(body), timeouts);
  co_return co_await _request(std::move(send), 0);
}

// retryCount is 0 for the first try and 1 for the repeat, which ends the recursion. One network
// failure is thrown at once; a second with no reply in between raises the count to 2 and starts
// the base URL check.
QCoro::Task<Json> HttpApi::_request(Send send, int retryCount)
{
  // Carries the error out of the handler, since co_await is not allowed inside a catch block.
  std::optional<TransportError> failure;
  try {
    ++_pending;
    // Covers the path where the send throws. On success the count is lowered by hand, so that it
    // is already down when _handleResponse() runs the session hook.
    auto pending = qScopeGuard([this] { --_pending; });
    const HttpReply reply = co_await send.run();
    pending.dismiss();
    --_pending;
    // A reply proves the address reachable, so the count restarts before its content is judged.
    _networkFailCount = 0;
    co_return _handleResponse(reply, *send.sentToken);
  } catch (const TransportError &e) {
    failure = e;
  }

  if (failure->kind == TransportError::Kind::BadStatus && failure->status == 401 && _rejectsCurrentSession(*send.sentToken)) {
    _needLoginQuietly();
    throw *failure;
  }
  if (!failure->isNetworkType() || retryCount > 0) throw *failure;

  ++_networkFailCount;
  if (_networkFailCount < 2) throw *failure;
  if (!_hooks.checkBaseUrl) throw *failure;
  // Joins a check that is already running.
  QPointer<HttpApi> self(this);
  const bool found = co_await _hooks.checkBaseUrl();
  // This object may be destroyed during the check, so no member is touched before this test;
  // failure lives in the coroutine frame and can still be thrown.
  if (!self) throw *failure;
  // Reset even when no address was found: the next check again takes two failures.
  _networkFailCount = 0;
  if (!found) throw *failure;
  co_return co_await _request(send, retryCount + 1);
}

// A 401 drops the session only when it answers the token now stored: a request that left
// with an older token (a sign-in happened meanwhile) must not end the newer session.
bool HttpApi::_rejectsCurrentSession(const std::optional<QString> &sentToken) const
{
  const auto &token = _profile.record().account.token;
  return token && sentToken && *sentToken == *token;
}

namespace {

// JSON text parsed without throwing (a discarded value when it is not JSON); text nested deeper
// than the client reads is refused first, as it would exhaust the stack.
Json parseBounded(const QByteArray &text)
{
  if (JsonDepth::nestsDeeperThan(text.constData(), std::size_t(text.size())))
    throw TypeError("the reply nests deeper than the client reads");
  return Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
}

} // namespace

// Unwraps a reply in layers: HTTP status, an optional JSON string around the text, encryption,
// then the envelope with its code. A failure at the status, JSON or envelope layer throws.
Json HttpApi::_handleResponse(const HttpReply &reply, const std::optional<QString> &sentToken)
{
  if (reply.status != 200) throw UnexpectedStatusError(reply.status);

  QByteArray text = reply.body;
  // "application/json", "Application/JSON; charset=utf-8": the label is matched without regard to case.
  if (reply.contentType.toLower().contains("json")) {
    // A JSON reply is decoded first; only a JSON string is text.
    const Json decoded = parseBounded(reply.body);
    if (decoded.is_discarded()) throw TypeError("FormatException: the reply declares JSON but is not JSON");
    if (!decoded.is_string()) throw TypeError(std::string("the reply body is a JSON ") + decoded.type_name() + ", not text");
    text = QByteArray::fromStdString(decoded.get<std::string>());
  }
  const AesKeyPair pair = EncryptUtils::replyPair();
  // A body that does not decrypt comes back unchanged: an envelope sent in the clear is read as it is.
  const QByteArray plain = EncryptUtils::aesDecrypt(text, pair.key, pair.iv);
  // The depth limit is applied again, because the decrypted text is a new document that the first
  // parse saw only as a string, if at all.
  Json envelope = parseBounded(plain);
  if (envelope.is_discarded()) throw TypeError("FormatException: the reply is not JSON");
  if (!envelope.is_object()) throw TypeError(std::string("the reply is a JSON ") + envelope.type_name() + ", not an envelope");
  if (lcHttp().isDebugEnabled()) {
    // Redaction works on a copy, as the envelope itself is still to be read.
    Json shown = envelope;
    HttpLog::redact(shown);
    qCDebug(lcHttp).noquote() << "<== envelope" << LogText::bounded(QString::fromStdString(shown.dump()), 4000);
  }

  auto resp = BaseResp<Json>::fromJson(envelope);
  // Success without data gives a null Json, not an error.
  if (resp.code == 0) return resp.data ? std::move(*resp.data) : Json();
  // The service can also report 401 inside an envelope with HTTP status 200; the caller still gets
  // the BaseRespError.
  if (resp.code == 401 && _rejectsCurrentSession(sentToken)) _needLoginQuietly();
  throw BaseRespError(resp.code, resp.msg);
}

void HttpApi::needLogin()
{
  if (!_hooks.sessionRejected) throw std::runtime_error("needLogin: nobody starts a new session");
  _hooks.sessionRejected();
}

// Used while another error is on its way to the caller, which an exception from the hook must not
// replace.
void HttpApi::_needLoginQuietly()
{
  try {
    needLogin();
  } catch (const std::exception &e) {
    qCWarning(lcHttp) << "the session was dropped and no new one was started:" << e.what();
  }
}

QByteArray HttpApi::gzipBase64(const QString &text)
{
  const QByteArray in = text.toUtf8();
  z_stream zs = {};
  // 15 window bits + 16: a gzip wrapper rather than zlib's.
  if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("gzip: deflateInit2 failed");
  // deflateBound() gives the worst-case size, so a single deflate() call with Z_FINISH can
  // complete the stream.
  QByteArray out(qsizetype(deflateBound(&zs, uLong(in.size()))), Qt::Uninitialized);
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  zs.avail_in = uInt(in.size());
  zs.next_out = reinterpret_cast<Bytef *>(out.data());
  zs.avail_out = uInt(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  // Runs before the result is tested, so zlib's state is released on failure too.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip: deflate failed");
  out.truncate(qsizetype(zs.total_out));
  return out.toBase64();
}
