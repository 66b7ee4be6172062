#pragma once

#include "json/json_fwd.h"

// Rewrites a core configuration written for older versions of the core's schema into the forms
// the shipped core expects: rule actions instead of the "dns" and "block" outbounds, sniffing as
// a route rule, one "address" list on TUN inbounds, DNS servers without their own "strategy" and
// "address_resolver", no rules on the removed geo databases, and a route that always sniffs and
// hijacks DNS.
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
  static void _migrateDnsServers(Json &config);
  static void _dropGeoRules(Json &config);
  static void _ensureDnsRoute(Json &config);
};
