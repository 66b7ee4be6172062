#pragma once

#include <QString>

#include <optional>

#include "common/api_error.h"
#include "common/log_text.h"

// The service answered with an envelope whose code is not 0. Callers show msg unless the
// code is -1. The message (what()) holds msg bounded and with its line breaks escaped: it goes
// to the log.
class BaseRespError : public ApiError
{
public:
  BaseRespError(std::optional<qint64> code, std::optional<QString> msg)
      : ApiError("service refused: code " + (code ? std::to_string(*code) : std::string("absent")) + ", msg " +
                 LogText::bounded(msg.value_or(QString())).toStdString()),
        code(code), msg(msg)
  {
  }

  std::optional<qint64> code;
  std::optional<QString> msg;
};
