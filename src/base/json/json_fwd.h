#pragma once

#include <nlohmann/json_fwd.hpp>

// Service and core JSON keeps its key order, so every JSON value in the client is ordered.
using Json = nlohmann::ordered_json;
