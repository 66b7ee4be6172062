#pragma once

#include <cstddef>

// Copying, reading and writing a JSON value recurses once per level of nesting: a reply of a
// few hundred kilobytes of "[[[[…" would exhaust the stack. Text from outside is measured
// before it is parsed. (Brackets inside strings do not count.)
namespace JsonDepth {

// Nesting the client accepts from outside; its own replies and configurations stay far below.
inline constexpr int limit = 128;

bool nestsDeeperThan(const char *text, std::size_t size, int levels = limit);

} // namespace JsonDepth
