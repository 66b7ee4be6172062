#pragma once

#include <QString>

#include <stdexcept>

// A request the service answers with an error envelope: its code and message.
class ServiceRefusal : public std::runtime_error
{
public:
  ServiceRefusal(int code, const QString &message) : std::runtime_error(message.toStdString()), code(code), message(message) {}

  int code;
  QString message;
};
