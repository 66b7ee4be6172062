/*
 * Scans raw JSON text once, tracking bracket depth and string state, and stops at the first
 * bracket past the allowed level.
 */
#include "json/json_depth.h"

bool JsonDepth::nestsDeeperThan(const char *text, std::size_t size, int levels)
{
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i; // the escaped character, a quote included
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
    case '"':
      inString = true;
      break;
    case '[':
    case '{':
      if (++depth > levels) return true;
      break;
    case ']':
    case '}':
      // A stray closer must not push the depth below zero and mask later nesting.
      if (depth > 0) --depth;
      break;
    default:
      break;
    }
  }
  return false;
}
