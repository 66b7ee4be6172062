#pragma once

#include <stdexcept>
#include <string>

// The failures a service call can end with. Callers tell them apart by type:
// BaseRespError (the service refused), UnexpectedStatusError (a 2xx other than 200),
// TransportError (timeouts, connection, TLS, HTTP status failures, cancellation) and
// TypeError (a reply that is not what was asked for).
class ApiError : public std::runtime_error
{
public:
  explicit ApiError(const std::string &what) : std::runtime_error(what) {}
};
