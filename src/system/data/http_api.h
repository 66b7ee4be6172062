#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "data/http_transport.h"
#include "json/json_fwd.h"

// The one client for the service (except the base-URL probe). It adds the client's
// headers, lets the transport repeat failed attempts, decrypts and unpacks the reply
// envelope into the record asked for, drops a rejected session and reports it, and after
// two network failures in a row has the base URL checked and repeats the request once at
// the address then in use. The application root makes the one instance and hands it to
// the controllers; what happens on a rejected session and how the base URL is checked
// come from the owner (Hooks), so this class reaches no controller.
class Profile;

class HttpApi : public QObject
{
  Q_OBJECT
public:
  struct Timing
  {
    HttpTimeouts timeouts;                       // 5 s each phase, 20 s the whole attempt
    std::chrono::milliseconds firstRepeat{1000}; // the transport's repetitions
    std::chrono::milliseconds secondRepeat{2000};
    std::chrono::milliseconds reportSend{30000}; // log upload
    std::chrono::milliseconds reportReceive{15000};
    // The whole upload: a log of a few MB on a slow uplink still goes, a trickle does not hold it.
    std::chrono::milliseconds reportTotal{120000};
  };

  struct Hooks
  {
    // The service rejected the session now stored; the token is already dropped. Starts a
    // new session (the account controller's device login).
    std::function<void()> sessionRejected;
    // Has the base URL checked (joining a check that runs) and yields whether an address
    // answers; without it, a request that failed on the network is not repeated.
    std::function<QCoro::Task<bool>()> checkBaseUrl;
  };

  // global holds the address, the session and this device's description it sends with.
  explicit HttpApi(const Profile &profile, QObject *parent = nullptr);
  HttpApi(const Profile &profile, const Timing &timing, QObject *parent = nullptr);
  // The owner wires these once the controllers they reach exist.
  void setHooks(Hooks hooks) { _hooks = std::move(hooks); }

  // The transport of the service's endpoints (data/service_api.h, which controllers call).
  // GET/POST <baseApiUrl><path>: the envelope's data as JSON (null when absent). Throws
  // BaseRespError, UnexpectedStatusError, TransportError or TypeError.
  // The time limits of a request: the usual ones, or the longer ones of a log report.
  enum class Limits { usual, report };
  QCoro::Task<Json> getData(QString path);
  QCoro::Task<Json> postData(QString path, std::optional<Json> body, Limits limits = Limits::usual);
  // The same with the data read as T, the record or value it must hold (std::optional<QString>
  // admits an absent data); TypeError when it holds no T. Defined in data/http_api_records.h,
  // which knows every record: include that where they are called.
  template<class T> QCoro::Task<T> get(const QString &path);
  template<class T> QCoro::Task<T> post(const QString &path);
  template<class T> QCoro::Task<T> post(const QString &path, Json body);

  // Has the session dropped and a new one started (Hooks::sessionRejected: the account's owner
  // drops the token). Throws std::runtime_error when nobody starts sessions.
  void needLogin();

  int networkFailCount() const { return _networkFailCount; }
  // Requests sent and not yet answered (tests wait for none before they tidy up).
  int pendingRequests() const { return _pending; }

  // gzip (RFC 1952) at level 6 of the UTF-8 text, then Base64.
  static QByteArray gzipBase64(const QString &text);

private:
  // One exchange with the service, built afresh each time it runs; it notes the token it sent.
  struct Send
  {
    std::function<QCoro::Task<HttpReply>()> run;
    std::shared_ptr<std::optional<QString>> sentToken;
  };

  Send _sender(QByteArray method, QString path, std::optional<Json> body, HttpTimeouts timeouts);
  QList<std::pair<QByteArray, QByteArray>> _buildHeaders() const;
  QCoro::Task<Json> _request(Send send, int retryCount);
  Json _handleResponse(const HttpReply &reply, const std::optional<QString> &sentToken);
  void _needLoginQuietly();
  bool _rejectsCurrentSession(const std::optional<QString> &sentToken) const;

  const Profile &_profile;
  Timing _timing;
  Hooks _hooks;
  HttpTransport *_transport;
  int _networkFailCount = 0;
  int _pending = 0;
};
