#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Ends the requests it is handed to (a Cancel pressed): they fail as TransportError::Cancelled.
class HttpCancel : public QObject
{
  Q_OBJECT
public:
  using QObject::QObject;
  void cancel()
  {
    if (_cancelled) return;
    _cancelled = true;
    Q_EMIT cancelled();
  }
  bool isCancelled() const { return _cancelled; }

Q_SIGNALS:
  void cancelled();

private:
  bool _cancelled = false;
};

// The phase limits are idle limits (each piece of the reply restarts the receive limit), so a
// server that sends a byte every few seconds would pass them for ever: total bounds the whole
// attempt, however the server paces it.
struct HttpTimeouts
{
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds send{5000};
  std::chrono::milliseconds receive{5000};
  std::chrono::milliseconds total{20000};
};

struct HttpRequest
{
  QByteArray method = "GET";
  QUrl url;
  QList<std::pair<QByteArray, QByteArray>> headers;
  std::optional<QByteArray> body; // JSON, sent as "application/json"
  HttpTimeouts timeouts;
  // A reply longer than this is aborted (from its Content-Length when it gives one, else as
  // the bytes arrive) and fails as TransportError::TooLarge. The service's largest reply, the
  // location list, is about 22 KB for the simulator's catalogue; 4 MB leaves room for a
  // catalogue many times that size and still bounds what a rogue server can make the client hold.
  qint64 maxReplyBytes = defaultMaxReplyBytes;
  // Where a successful reply's body goes as it arrives, in place of HttpReply::body (a download
  // to a file): each piece is handed over once and not kept. What it returns is why it could not
  // take the piece (a full disk), which ends the request as TransportError::Storage.
  std::function<std::optional<std::string>(const QByteArray &piece)> sink;
  // The body's progress while it goes to the sink: bytes received, and the length the reply
  // announced (-1 when it announced none).
  std::function<void(qint64 received, qint64 total)> progress;
  // Ends the request when it is cancelled; not owned.
  QPointer<HttpCancel> cancel;

  static constexpr qint64 defaultMaxReplyBytes = 4 * 1024 * 1024;
};

struct HttpReply
{
  int status = 0;
  QByteArray body;
  QByteArray contentType;
};

// One HTTP client: a QNetworkAccessManager with connect/send/receive idle limits and a deadline
// for the whole attempt, a cap on the reply's size, TLS verification always on (with optional
// extra trusted CAs), and a status outside 200-299 reported as a failure. Every failure is a
// TransportError.
//
// Where a request may go: only https://, or plain http:// to a loopback address
// (BaseUrlPolicy); redirects are followed within the request's origin only (same scheme, host
// and port), since Qt sends the original headers (the session's "Authorization" and "device")
// and, on 307/308, the body along. Anything else fails as TransportError::Refused unsent.
class HttpTransport : public QObject
{
  Q_OBJECT
public:
  struct Options
  {
    int maxRepeats = 0;                            // transport-level repetitions of a failed attempt
    QList<std::chrono::milliseconds> repeatDelays; // the wait before each repetition
    bool logRequests = false;                      // through the velka.http category, with secrets redacted
  };

  explicit HttpTransport(Options options, QObject *parent = nullptr);
  ~HttpTransport() override;

  // Sends the request, repeating failed attempts as the options say; the caller sees only
  // the final outcome. Throws TransportError.
  QCoro::Task<HttpReply> send(HttpRequest request);

  // Which failures the repetition covers: timeouts, TLS certificate failures, connection
  // and other transport errors, and the statuses the service uses for overload and
  // gateway trouble. Cancellations, format errors, oversized replies, refused addresses and
  // any other status are final.
  static bool isRepeatable(const class TransportError &error);

  // CA certificates trusted besides the system's (the --ca-file option). Applies to every
  // transport; open connections are dropped so that no request rides on an old trust.
  static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);

private:
  QCoro::Task<HttpReply> _attempt(const HttpRequest &request);

  Options _options;
  QNetworkAccessManager *_manager;
};
