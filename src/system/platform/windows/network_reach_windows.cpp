#include "platform/network_reach.h"

#include <QTimer>
#include <QWinEventNotifier>

// Before iphlpapi.h: winsock2.h ahead of the windows.h it includes (which would bring in the older
// winsock.h), and ws2ipdef.h, without which it leaves out netioapi.h (the routes and interfaces).
#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>

namespace {

// A burst of notifications (a link that comes up adds its addresses, routes and interface
// parameters one by one) is one look at the tables, taken once the burst has passed.
constexpr int kSettleMs = 100;

// An interface that carries this computer's traffic out: up, and neither the loopback nor a
// tunnel. A tunnel's default route says nothing about the network: the core's own adapter keeps
// its routes while the network beneath it is gone, until the core ends, and the network is there
// exactly when the route that the tunnel itself rides is. The core's tun inbound is a Wintun
// adapter, which the system lists as IF_TYPE_PROP_VIRTUAL whatever name the line gives it (so are
// other VPNs' Wintun adapters); IF_TYPE_TUNNEL is Teredo, 6to4, ISATAP and IP-HTTPS, whose ::/0
// rides the IPv4 network.
bool carriesTraffic(const MIB_IPFORWARD_ROW2 &route)
{
  MIB_IF_ROW2 link{};
  link.InterfaceLuid = route.InterfaceLuid;
  link.InterfaceIndex = route.InterfaceIndex;
  if (GetIfEntry2(&link) != NO_ERROR) return false; // gone since the table was read
  return link.OperStatus == IfOperStatusUp && link.Type != IF_TYPE_SOFTWARE_LOOPBACK && link.Type != IF_TYPE_PROP_VIRTUAL &&
         link.Type != IF_TYPE_TUNNEL;
}

// Whether the routing table, IPv4 or IPv6, holds a default route through such an interface.
// Windows has one table (a tunnel's routes sit beside the others) and no unreachable routes.
bool hasDefaultRoute()
{
  MIB_IPFORWARD_TABLE2 *table = nullptr;
  // Cannot tell: taken as there, as without a report.
  if (GetIpForwardTable2(AF_UNSPEC, &table) != NO_ERROR) return true;
  bool found = false;
  for (ULONG i = 0; i < table->NumEntries && !found; ++i)
    found = table->Table[i].DestinationPrefix.PrefixLength == 0 && carriesTraffic(table->Table[i]);
  FreeMibTable(table);
  return found;
}

// The system calls these on a thread of its own: they only signal the event that the Qt side
// waits on; nothing of Qt runs there. Calls for one registration come one at a time.
void NETIOAPI_API_ onRouteChange(void *signal, MIB_IPFORWARD_ROW2 *, MIB_NOTIFICATION_TYPE)
{
  SetEvent(static_cast<HANDLE>(signal));
}

void NETIOAPI_API_ onInterfaceChange(void *signal, MIB_IPINTERFACE_ROW *, MIB_NOTIFICATION_TYPE)
{
  SetEvent(static_cast<HANDLE>(signal));
}

} // namespace

struct NetworkReach::Watch
{
  HANDLE signal = nullptr; // auto-reset: a wait that sees it set clears it
  HANDLE routes = nullptr;
  HANDLE interfaces = nullptr;
  QWinEventNotifier *notifier = nullptr;
  QTimer settle;
  ~Watch()
  {
    // CancelMibChangeNotify2 waits for a callback that is running (which is why a callback must
    // never call it): once both have returned, nothing signals the event any more.
    if (routes) CancelMibChangeNotify2(routes);
    if (interfaces) CancelMibChangeNotify2(interfaces);
    delete notifier; // before the handle it waits on is closed
    if (signal) CloseHandle(signal);
  }
};

NetworkReach::NetworkReach(QString source) : _source(std::move(source)) {}

NetworkReach::~NetworkReach() = default;

std::unique_ptr<NetworkReach> NetworkReach::open()
{
  auto watch = std::make_unique<Watch>();
  watch->signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!watch->signal) return nullptr;
  // The initial notifications make one more look right after the registrations, for a change
  // between the first reading and them. A registration refused leaves no report (the watch undoes
  // the other one), and so does one that gives no handle: Wine 8 answers success without one and
  // never calls back: a report that never changes would stand in for asking the service's address.
  if (NotifyRouteChange2(AF_UNSPEC, onRouteChange, watch->signal, TRUE, &watch->routes) != NO_ERROR || !watch->routes) return nullptr;
  if (NotifyIpInterfaceChange(AF_UNSPEC, onInterfaceChange, watch->signal, TRUE, &watch->interfaces) != NO_ERROR || !watch->interfaces)
    return nullptr;

  std::unique_ptr<NetworkReach> reach(new NetworkReach(QStringLiteral("the IP helper's routes")));
  NetworkReach *self = reach.get();
  reach->_online = hasDefaultRoute();
  watch->settle.setSingleShot(true);
  watch->settle.setInterval(kSettleMs);
  connect(&watch->settle, &QTimer::timeout, self, [self] { self->_set(hasDefaultRoute()); });
  watch->notifier = new QWinEventNotifier(watch->signal);
  QTimer *settle = &watch->settle;
  connect(watch->notifier, &QWinEventNotifier::activated, self, [settle] {
    if (!settle->isActive()) settle->start();
  });
  reach->_watch = std::move(watch);
  return reach;
}
