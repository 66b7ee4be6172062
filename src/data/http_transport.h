#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct HttpTimeouts
{
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds send{5000};
  std::chrono::milliseconds receive{5000};
};

struct HttpRequest
{
  QByteArray method = "GET";
  QUrl url;
  QList<std::pair<QByteArray, QByteArray>> headers;
  std::optional<QByteArray> body; // JSON, sent as "application/json"
  HttpTimeouts timeouts;
};

struct HttpReply
{
  int status = 0;
  QByteArray body;
  QByteArray contentType;
};

// One HTTP client: a QNetworkAccessManager with connect/send/receive time limits, TLS
// verification always on (with optional extra trusted CAs), redirects followed, and a
// status outside 200-299 reported as a failure. Every failure is a TransportError.
class HttpTransport : public QObject
{
  Q_OBJECT
public:
  struct Options
  {
    int maxRepeats = 0;                 // transport-level repetitions of a failed attempt
    QList<std::chrono::milliseconds> repeatDelays; // the wait before each repetition
    bool logRequests = false;           // through the velka.http category, with secrets redacted
  };

  explicit HttpTransport(Options options, QObject *parent = nullptr);
  ~HttpTransport() override;

  // Sends the request, repeating failed attempts as the options say; the caller sees only
  // the final outcome. Throws TransportError.
  QCoro::Task<HttpReply> send(HttpRequest request);

  // Which failures the repetition covers: timeouts, TLS certificate failures, connection
  // and other transport errors, and the statuses the service uses for overload and
  // gateway trouble. Cancellations, format errors and any other status are final.
  static bool isRepeatable(const class TransportError &error);

  // CA certificates trusted besides the system's (the --ca-file option). Applies to every
  // transport; open connections are dropped so that no request rides on an old trust.
  static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
  static QList<QSslCertificate> extraCaCertificates();

private:
  QCoro::Task<HttpReply> _attempt(const HttpRequest &request);

  Options _options;
  QNetworkAccessManager *_manager;
};
