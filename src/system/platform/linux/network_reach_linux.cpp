#include "platform/network_reach.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT: an unreachable route, no way out

// An interface that carries traffic: up, with its carrier (running), and not the loopback. Asked
// of the kernel through a socket, which answers for this process's network namespace (sysfs
// answers for the one it was mounted in).
bool interfaceUp(const QByteArray &name)
{
  if (name.isEmpty() || name == "lo" || name.size() >= IFNAMSIZ) return false;
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
  const bool known = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0;
  ::close(probe);
  return known && (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING) && !(request.ifr_flags & IFF_LOOPBACK);
}

// /proc/net/route: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", in hex.
bool ipv4DefaultRoute()
{
  QFile routes(QStringLiteral("/proc/net/route"));
  if (!routes.open(QIODevice::ReadOnly)) return false;
  // Read whole: a file of /proc has no size, so QFile is at its end before the first read.
  const QList<QByteArray> lines = routes.readAll().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) { // after the header
    const QList<QByteArray> f = lines[i].simplified().split(' ');
    if (f.size() < 8) continue;
    const unsigned flags = f[3].toUInt(nullptr, 16);
    if (f[1].toUInt(nullptr, 16) == 0 && f[7].toUInt(nullptr, 16) == 0 && (flags & kRouteUp) && !(flags & kRouteReject) &&
        interfaceUp(f[0]))
      return true;
  }
  return false;
}

// /proc/net/ipv6_route: "destination prefix source prefix next-hop metric refs uses flags iface".
bool ipv6DefaultRoute()
{
  QFile routes(QStringLiteral("/proc/net/ipv6_route"));
  if (!routes.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray &line : routes.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 10) continue;
    const unsigned flags = f[8].toUInt(nullptr, 16);
    if (f[0] == QByteArray(32, '0') && f[1].toUInt(nullptr, 16) == 0 && (flags & kRouteUp) && !(flags & kRouteReject) && interfaceUp(f[9]))
      return true;
  }
  return false;
}

bool hasDefaultRoute()
{
  return ipv4DefaultRoute() || ipv6DefaultRoute();
}

} // namespace

struct NetworkReach::Watch
{
  int socket = -1;
  QSocketNotifier *notifier = nullptr;
  ~Watch()
  {
    delete notifier;
    if (socket >= 0) ::close(socket);
  }
};

NetworkReach::NetworkReach(QString source) : _source(std::move(source)) {}

NetworkReach::~NetworkReach() = default;

std::unique_ptr<NetworkReach> NetworkReach::open()
{
  // The kernel says when a link or a route comes or goes; the tables are read again then.
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return nullptr;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<NetworkReach> reach(new NetworkReach(QStringLiteral("the kernel's routes")));
  reach->_watch = std::make_unique<Watch>();
  reach->_watch->socket = fd;
  reach->_online = hasDefaultRoute();
  reach->_watch->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  NetworkReach *self = reach.get();
  connect(reach->_watch->notifier, &QSocketNotifier::activated, self, [self, fd] {
    // What changed is not read: a burst of messages is one look at the tables.
    char buffer[8192];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    self->_set(hasDefaultRoute());
  });
  return reach;
}
