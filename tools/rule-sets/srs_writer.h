#pragma once

#include <string>
#include <string_view>

#include "rule_set.h"

namespace rule_sets {

// The payload of a compiled rule set (what its zlib stream holds): the rule count, then each
// rule with its items in the core's fixed order. Throws std::invalid_argument for a rule the
// core would refuse (a default rule without conditions, a logical rule without rules) or a
// version other than 1 to 3.
std::string encodePayload(const RuleSet &ruleSet);

// The whole file: "SRS", the version byte, and the payload as one zlib stream at best
// compression (the stream alone, without the length Qt's qCompress puts before it).
std::string encodeFile(const RuleSet &ruleSet);

// Writes the file whole: to a temporary name beside it, then renamed over it, so that an
// interrupted build never leaves half a rule set. Throws std::runtime_error.
void writeFileWhole(const std::string &path, std::string_view bytes);

} // namespace rule_sets
