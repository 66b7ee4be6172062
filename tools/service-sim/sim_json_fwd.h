#pragma once

#include <nlohmann/json_fwd.hpp>

// The service's JSON keeps its key order. (The same type the client calls Json.)
using Json = nlohmann::ordered_json;
