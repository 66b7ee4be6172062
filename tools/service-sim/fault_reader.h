#pragma once

#include <QString>

#include <optional>

#include "service_simulator.h"
#include "sim_json_fwd.h"

// Faults written as text: the --fault option ("PATH=KIND[:ARG][xCOUNT]") and the JSON body
// of POST "/__admin/fault".
class FaultReader
{
public:
  struct Parsed
  {
    QString path;
    ServiceSimulator::Fault fault;
  };

  // "/v1/user=status:503", "/app/config=delay:3000x2", "/v2/vpn/group/list=hang".
  static std::optional<Parsed> fromOption(const QString &text, QString *error);
  // {"path": .., "kind": .., "status": .., "delayMs": .., "count": .., "contentType": ..}
  static std::optional<Parsed> fromJson(const Json &json, QString *error);

  // "delay", "hang", "close", "status", "plain-json", "garbage", "code401", "code-1".
  static QString kindName(ServiceSimulator::Fault::Kind kind);
  static std::optional<ServiceSimulator::Fault::Kind> kindFromName(const QString &name);
};
