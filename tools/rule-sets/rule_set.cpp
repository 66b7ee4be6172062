/*
 * Tells whether a rule has any condition, which the parser and the writer use to drop or refuse
 * it.
 */
#include "rule_set.h"

namespace rule_sets {

bool DefaultRule::empty() const
{
  // invert is left out, since alone it gives nothing to match.
  return queryType.empty() && network.empty() && domain.empty() && domainSuffix.empty() && domainKeyword.empty() && domainRegex.empty() &&
         sourceIpCidr.empty() && ipCidr.empty() && sourcePort.empty() && sourcePortRange.empty() && port.empty() && portRange.empty() &&
         processName.empty() && processPath.empty() && processPathRegex.empty() && packageName.empty() && networkType.empty() &&
         !networkIsExpensive && !networkIsConstrained && wifiSsid.empty() && wifiBssid.empty();
}

} // namespace rule_sets
