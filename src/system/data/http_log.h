#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>

#include <utility>

#include "json/json_fwd.h"

// Requests, replies and errors of the service client (debug level).
Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace HttpLog {
// The header value as it may appear in a log: "Authorization" and "device" carry credentials.
QByteArray headerForLog(const QByteArray &name, const QByteArray &value);
// The JSON text with every credential value (token, password, oldPassword, realPassword,
// logContent, at any depth) replaced by a mark. Text that is not JSON is shown by size only.
QByteArray bodyForLog(const QByteArray &body);
void redact(Json &json);
} // namespace HttpLog
