#pragma once

#include <string>
#include <vector>

namespace rule_sets {

// The keys of item 2 (domain and domain_suffix of one rule), sorted bytewise: each reversed by
// code point, a suffix with a leading dot marked "\r" ("anything may precede"), one without
// marked "\n" ("the name itself or anything ending in a dot and it"). Version 1 stores a suffix
// without a leading dot as two keys instead: the name itself and the "\r" key of ".name".
// Suffixes go first and a source string already seen (in either list) is skipped, as in the
// core's compiler; the strings are taken as they are (the sources lowercase them).
std::vector<std::string> domainKeys(const std::vector<std::string> &domains, const std::vector<std::string> &suffixes, int version);

// Item 2's data: the keys as the core's succinct trie (a reserved 00 byte, the leaf bits, the
// child bitmap of the nodes in breadth-first order, and their labels).
std::string encodeDomainMatcher(const std::vector<std::string> &sortedKeys);

} // namespace rule_sets
