#pragma once

#include "common/api_error.h"

// A 2xx reply other than 200.
class UnexpectedStatusError : public ApiError
{
public:
  explicit UnexpectedStatusError(int status) : ApiError("Unexpected status code: " + std::to_string(status)), status(status) {}
  int status;
};
