#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The system's own report of whether this computer reaches the network, where it gives one.
// - Linux: whether the kernel's main routing table holds a default route, IPv4 or IPv6, through
//   an interface that is up and not the loopback (what GLib's network monitor reports where no
//   NetworkManager runs), followed through a netlink socket: no daemon asked, no library loaded.
//   A tunnel's own routes live in tables of their own and do not count.
// - Windows: the same rule over the IP helper's routing table (GetIpForwardTable2), where the
//   interface must not be a tunnel either: the core's own Wintun adapter holds a default route in
//   that one table while the network beneath it may be gone. Followed through the IP helper's
//   route and interface notifications; online when the table cannot be read.
// Qt's backends (QNetworkInformation) are not used: Qt 6.4 loads every backend plugin to choose
// one, and on Linux the GLib one pulls in GIO and its libraries, 2.7 MB resident for one yes or
// no; the client's Qt for Windows is built without them.
class NetworkReach : public QObject
{
  Q_OBJECT
public:
  // Null where the system gives no report (no netlink socket; no notifications from the IP
  // helper, as under Wine, which only pretends to register them).
  static std::unique_ptr<NetworkReach> open();
  ~NetworkReach() override;

  bool isOnline() const { return _online; }
  // What reports it, for the log.
  QString source() const { return _source; }

Q_SIGNALS:
  // isOnline() changed.
  void changed();

private:
  struct Watch;
  explicit NetworkReach(QString source);
  void _set(bool online);

  bool _online = true;
  QString _source;
  std::unique_ptr<Watch> _watch;
};
