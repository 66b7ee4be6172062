#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "sim_json_fwd.h"

// A location group as the service lists it ("/v2/vpn/group/list"), with its nodes and their
// lines. Tests shape the group list with these; every field left empty is left out of the
// reply. The keys are the service's own spelling, mixed styles included ("vpn_line_list"
// beside "groupName").
struct SimLine
{
  std::optional<qint64> id;
  std::optional<QString> address;    // "conn_address"
  std::optional<qint64> port;        // "conn_port"
  std::optional<QString> sni;        // "conn_sni"
  std::optional<qint64> middleDelay; // "middle_delay"
  std::optional<qint64> delay;

  bool operator==(const SimLine &) const = default;
  Json toJson() const;
};

struct SimNode
{
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<QString> portrait; // the flag code
  std::optional<QString> pingIp;   // "ping_ip"
  std::optional<qint64> pingValue; // "ping_value"
  std::optional<QString> key;
  std::optional<qint64> pingType; // "ping_type"
  std::optional<qint64> level;    // the membership level it needs
  std::optional<qint64> type;
  std::optional<qint64> dlrate;
  std::optional<qint64> uprate;
  std::optional<qint64> hidden;
  std::optional<qint64> sort;
  std::optional<qint64> status;
  std::optional<QList<SimLine>> lines; // "vpn_line_list"
  std::optional<qint64> weight;
  std::optional<QString> groupName;

  Json toJson() const;
};

struct SimGroup
{
  std::optional<QString> name;
  std::optional<qint64> sort;
  std::optional<qint64> level;
  std::optional<QString> key;
  std::optional<QString> portrait;
  std::optional<QList<SimNode>> nodes; // "nodeList"

  Json toJson() const;
};
