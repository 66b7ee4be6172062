#pragma once

#include <stdexcept>
#include <string>

// A value of the wrong kind where a reader cannot absorb it: a list field that is not a
// list, a list element that cannot be converted, an envelope field of the wrong type.
class TypeError : public std::runtime_error
{
public:
  explicit TypeError(const std::string &what) : std::runtime_error(what) {}
};
