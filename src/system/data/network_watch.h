#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class HttpTransport;
class NetworkReach;
class QTimer;

// Whether this computer reaches the network: the system's own report (NetworkReach) where it
// gives one, else the service's address asked until it answers.
// The connection controller listens to bring a tunnel back after the network went away.
class NetworkWatch : public QObject
{
  Q_OBJECT
public:
  struct Options
  {
    // Use the system's report where a backend loads; off: always ask the address.
    bool systemReport = true;
    // Without the system's report: the pause between two questions to the address, and how long
    // one may take.
    std::chrono::milliseconds pollInterval{5000};
    std::chrono::milliseconds probeTimeout{5000};
  };

  // probeAddress: what to ask where the system does not report (the service's base address).
  NetworkWatch(std::function<QUrl()> probeAddress, Options options, QObject *parent = nullptr);
  explicit NetworkWatch(std::function<QUrl()> probeAddress, QObject *parent = nullptr);
  ~NetworkWatch() override;

  // Starts following the system's report of reachability, where it gives one; nothing is opened
  // or reported before (a wait starts it too). Once is enough.
  void follow();
  // Whether the system reports on reachability; the address is asked otherwise.
  bool hasSystemReport() const { return _systemReport; }
  // Until the network is known to be there: cameBack() once it is (at once, in the next turn of
  // the event loop, when the system reports it online now). A second call while waiting adds
  // nothing.
  void waitForNetwork();
  // Stops waiting: no cameBack() for the wait, no more questions to the address.
  void stopWaiting();
  bool isWaiting() const { return _waiting; }

Q_SIGNALS:
  // The system reports the network gone (only with the system's report).
  void wentAway();
  // The network is there again: the system reports it online after it was away, or, while
  // waiting, it is online or the address answered.
  void cameBack();

private:
  void _onReachability();
  QCoro::Task<> _probe();
  bool _isOnline() const;

  std::function<QUrl()> _probeAddress;
  Options _options;
  bool _following = false;
  bool _systemReport = false;
  bool _away = false;
  bool _waiting = false;
  bool _probing = false;
  QTimer *_poll;
  HttpTransport *_transport = nullptr;
  std::unique_ptr<NetworkReach> _reach;
};
