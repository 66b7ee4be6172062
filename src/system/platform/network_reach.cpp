/*
 * Drops repeated reports; a flip is stored before changed() is emitted.
 */
#include "platform/network_reach.h"

void NetworkReach::_set(bool online)
{
  if (online == _online) return;
  _online = online;
  Q_EMIT changed();
}
