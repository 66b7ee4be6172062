#include "data/network_watch.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include "common/detached_task.h"
#include "common/transport_error.h"
#include "data/http_transport.h"
#include "platform/network_reach.h"

Q_LOGGING_CATEGORY(lcNetwork, "velka.network", QtInfoMsg)

NetworkWatch::NetworkWatch(std::function<QUrl()> probeAddress, Options options, QObject *parent)
    : QObject(parent), _probeAddress(std::move(probeAddress)), _options(options), _poll(new QTimer(this))
{
  _poll->setSingleShot(true);
  connect(_poll, &QTimer::timeout, this, [this] { runDetached(lcNetwork, "asking whether the network is back", _probe()); });
}

NetworkWatch::NetworkWatch(std::function<QUrl()> probeAddress, QObject *parent) : NetworkWatch(std::move(probeAddress), Options(), parent)
{}

NetworkWatch::~NetworkWatch() = default;

void NetworkWatch::follow()
{
  if (_following) return;
  _following = true;
  // The system's report costs a socket or two registrations with the system: not at start, only
  // once a connection is wanted.
  if (_options.systemReport) _reach = NetworkReach::open();
  if (_reach) {
    _systemReport = true;
    _away = !_isOnline();
    qCInfo(lcNetwork).noquote() << "the system reports the network's reachability (" + _reach->source() + ")";
    connect(_reach.get(), &NetworkReach::changed, this, [this] { _onReachability(); });
  } else {
    qCInfo(lcNetwork)
        << "no report of the network's reachability here: after a dropped tunnel the service's address is asked until it answers";
  }
}

bool NetworkWatch::_isOnline() const
{
  return !_reach || _reach->isOnline();
}

void NetworkWatch::_onReachability()
{
  const bool online = _isOnline();
  if (!online && !_away) {
    _away = true;
    qCInfo(lcNetwork) << "the network went away";
    Q_EMIT wentAway();
  } else if (online && _away) {
    _away = false;
    _waiting = false;
    qCInfo(lcNetwork) << "the network is back";
    Q_EMIT cameBack();
  }
}

void NetworkWatch::waitForNetwork()
{
  if (_waiting) return;
  follow();
  _waiting = true;
  if (_systemReport) {
    if (_isOnline()) {
      // Online already: said in the next turn, after the caller has finished what it does.
      QTimer::singleShot(0, this, [this] {
        if (!_waiting) return;
        _waiting = false;
        Q_EMIT cameBack();
      });
    }
    return;
  }
  _poll->start(0);
}

void NetworkWatch::stopWaiting()
{
  _waiting = false;
  _poll->stop();
}

QCoro::Task<> NetworkWatch::_probe()
{
  if (!_waiting || _probing) co_return;
  QPointer<NetworkWatch> self(this);
  _probing = true;
  if (!_transport) _transport = new HttpTransport({}, this);
  HttpRequest request;
  request.url = _probeAddress();
  request.timeouts = {_options.probeTimeout, _options.probeTimeout, _options.probeTimeout, _options.probeTimeout};
  request.maxReplyBytes = 64 * 1024;
  bool answered = false;
  try {
    co_await _transport->send(std::move(request));
    answered = true;
  } catch (const TransportError &e) {
    // Any reply at all comes through a working network, whatever it says.
    answered = e.kind == TransportError::Kind::BadStatus || e.kind == TransportError::Kind::TooLarge ||
               e.kind == TransportError::Kind::Format || e.kind == TransportError::Kind::TlsCertificate;
    if (!answered) qCDebug(lcNetwork) << "the service's address does not answer yet:" << e.what();
  }
  if (!self) co_return;
  _probing = false;
  if (!_waiting) co_return;
  if (answered) {
    _waiting = false;
    qCInfo(lcNetwork) << "the service's address answers: the network is back";
    Q_EMIT cameBack();
  } else {
    _poll->start(_options.pollInterval);
  }
}
