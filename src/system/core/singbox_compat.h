#pragma once

#include "json/json_fwd.h"

// Rewrites a core configuration written for older versions of the core's schema into the forms
// the shipped core expects: rule actions instead of the "dns" and "block" outbounds, sniffing as
// a route rule, one "address" list on TUN inbounds, DNS servers in the typed form (no "address",
// no "strategy" or "address_resolver" of their own), no rules on the removed geo databases, a route
// that always sniffs and hijacks DNS, and a default resolver for the outbounds' server names.
// The result is what the 1.12 core reads without a deprecation warning, and what 1.14, which
// removed the legacy forms, reads at all.
class SingboxCompat
{
public:
  // Changes config in place, keeping the order of its keys. Throws TypeError when
  // "route"."rules" is neither a list nor null; config may then be partly migrated.
  static void migrateLegacySpecialOutbounds(Json &config);

private:
  static void _migrateSpecialOutbounds(Json &config);
  static void _migrateInboundSniff(Json &config);
  static void _migrateTunAddress(Json &config);
  static void _migrateLegacyDnsServers(Json &config);
  static void _migrateDnsServers(Json &config);
  static void _dropGeoRules(Json &config);
  static void _ensureDnsRoute(Json &config);
  static void _setDefaultDomainResolver(Json &config);
};
