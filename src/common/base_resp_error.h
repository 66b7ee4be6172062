#pragma once

#include <QString>

#include <optional>

#include "common/api_error.h"

// The service answered with an envelope whose code is not 0. Callers show msg unless the
// code is -1.
class BaseRespError : public ApiError
{
public:
  BaseRespError(std::optional<qint64> code, std::optional<QString> msg)
      : ApiError("service refused: code " + (code ? std::to_string(*code) : std::string("absent")) + ", msg " + msg.value_or(QString()).toStdString()),
        code(code), msg(msg)
  {
  }

  std::optional<qint64> code;
  std::optional<QString> msg;
};
