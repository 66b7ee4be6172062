#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "json/json_fwd.h"

// What the tests of the tunnel service share: a line's configuration that the service lets
// through and the stand-in core starts with, and the failure of a start in words.
namespace TunnelFixture {

// JSON written with single quotes, so that it reads well inside C++ strings.
inline Json j(const QByteArray &text)
{
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

inline QByteArray lineConfig(const Json &changes = Json::object())
{
  Json config = j("{'log': {'level': 'info'}, 'inbounds': [{'type': 'mixed', 'tag': 'mixed-in', 'listen': '127.0.0.1', 'listen_port': 2080}],"
                  " 'outbounds': [{'type': 'direct', 'tag': 'direct'}], 'route': {'rules': [{'action': 'sniff'}], 'final': 'direct'}}");
  config.merge_patch(changes);
  return QByteArray::fromStdString(config.dump(2));
}

// The text of what the task threw; empty when it did not.
inline QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
  try {
    co_await std::move(task);
  } catch (const std::exception &e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return QString();
}

} // namespace TunnelFixture
