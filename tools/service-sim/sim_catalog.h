#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/group_data.h"
#include "model/msg_data.h"
#include "model/node_data.h"
#include "model/vip_data.h"
#include "json/json_fwd.h"

// What the service offers, the same for every user: location groups and their nodes, the
// plans of both tiers, the standing messages, and the core configuration of each line.
// Names are the service's Chinese texts.
class SimCatalog
{
public:
  static constexpr qint64 autoNodeId = -1; // the node that stands for the automatic choice

  static const QList<GroupData> &groups();
  static std::optional<NodeData> node(qint64 id);
  // What the automatic choice connects to at a membership level: the fastest node it may use.
  static std::optional<NodeData> autoChoice(qint64 level);

  static const QList<VipData> &plans();
  static std::optional<VipData> plan(qint64 id);
  static int planDays(const VipData &plan);

  // Newest first; creation times relative to startedAt (ms since the epoch).
  static QList<MsgData> messages(qint64 startedAt);

  // A complete core configuration for one line, in the older schema the service still hands
  // out: special "dns" and "block" outbounds, sniffing on the inbounds, the TUN addresses in
  // "inet4_address"/"inet6_address", DNS servers with their own "strategy" and
  // "address_resolver", and a clash API controller under "experimental".
  static Json lineConfig(const NodeData &node, const LineData &line);
  static QString lineName(const NodeData &node, const LineData &line);
};
