#include "platform/network_reach.h"

#include <QNetworkInformation>

struct NetworkReach::Watch
{
};

NetworkReach::NetworkReach(QString source) : _source(std::move(source)) {}

NetworkReach::~NetworkReach() = default;

namespace {
// Unknown: the backend cannot tell; taken as there, as without a report.
bool online(const QNetworkInformation *info)
{
  return info->reachability() == QNetworkInformation::Reachability::Online ||
         info->reachability() == QNetworkInformation::Reachability::Unknown;
}
} // namespace

std::unique_ptr<NetworkReach> NetworkReach::open()
{
  // Windows has one backend, the Network List Manager's: loading it loads nothing else.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return nullptr;
  QNetworkInformation *info = QNetworkInformation::instance();
  std::unique_ptr<NetworkReach> reach(new NetworkReach(info->backendName()));
  reach->_online = online(info);
  NetworkReach *self = reach.get();
  connect(info, &QNetworkInformation::reachabilityChanged, self, [self, info] { self->_set(online(info)); });
  return reach;
}
