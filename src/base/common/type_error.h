#pragma once

#include "common/api_error.h"

// A value of the wrong kind where a reader cannot absorb it: a list field that is not a
// list, a list element that cannot be converted, an envelope field of the wrong type, a
// reply body that is not an envelope.
class TypeError : public ApiError
{
public:
  explicit TypeError(const std::string &what) : ApiError(what) {}
};
