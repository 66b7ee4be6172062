#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "sim_group.h"
#include "sim_json_fwd.h"

// One membership plan of "/v1/plan/price".
struct SimPlan
{
  qint64 id = 0;
  QString sku;
  QString title;
  double priceAccount = 0; // "priceAccount": a JSON number
  QString unit;
  int days = 0;  // "duration", which the service sends as text
  QString price; // a text, "4.99"
  QString discount;
  qint64 status = 1;
  QString smallDesc;
  bool recommended = false; // "isYes"
  qint64 level = 0;         // 2 Gold VIP, 3 Black Gold

  Json toJson() const;
};

// One message of "/app/message/list".
struct SimMessage
{
  qint64 id = 0;
  QString title;
  QString content;
  qint64 type = 1;
  qint64 createTime = 0; // ms since the epoch
  bool isRead = false;

  Json toJson() const;
};

// What the service offers, the same for every user: location groups and their nodes, the
// plans of both tiers, the standing messages, and the core configuration of each line.
// Names are the service's Chinese texts.
class SimCatalog
{
public:
  static constexpr qint64 autoNodeId = -1; // the node that stands for the automatic choice

  static const QList<SimGroup> &groups();
  static std::optional<SimNode> node(qint64 id);
  // The same among the given groups (a group without a node list holds none).
  static std::optional<SimNode> node(qint64 id, const QList<SimGroup> &among);
  // What the automatic choice connects to at a membership level: the fastest node it may use.
  static std::optional<SimNode> autoChoice(qint64 level);

  static const QList<SimPlan> &plans();
  static std::optional<SimPlan> plan(qint64 id);

  // Newest first; creation times relative to startedAt (ms since the epoch).
  static QList<SimMessage> messages(qint64 startedAt);

  // A complete core configuration for the index-th line (from 1) of a node, in the older
  // schema the service still hands out: special "dns" and "block" outbounds, sniffing on the
  // inbounds, the TUN addresses in "inet4_address"/"inet6_address", DNS servers with their own
  // "strategy" and "address_resolver", and a clash API controller under "experimental".
  // ruleSets: where the line's remote rule sets lie (<ruleSets>/<tag>.srs).
  static Json lineConfig(const SimNode &node, qsizetype index, const QString &ruleSets = QStringLiteral("https://rules.velka-sim.invalid"));
  static QString lineName(const SimNode &node, qsizetype index);
};
