#include "domain_matcher.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "payload_encoding.h"

namespace rule_sets {

namespace {

// The sources hold valid UTF-8 (checked where they are read): a lead byte gives the length.
std::size_t sequenceLength(unsigned char lead)
{
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  return 4;
}

std::string reversedByCodePoint(std::string_view text)
{
  std::string reversed(text.size(), '\0');
  std::size_t end = text.size();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    end -= length;
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(i), length, reversed.begin() + static_cast<std::ptrdiff_t>(end));
    i += length;
  }
  return reversed;
}

void appendBits(std::string &out, const std::vector<bool> &bits)
{
  const std::size_t words = (bits.size() + 63) / 64;
  appendUvarint(out, words);
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t value = 0;
    for (std::size_t bit = 0; bit < 64 && word * 64 + bit < bits.size(); ++bit) {
      if (bits[word * 64 + bit]) value |= std::uint64_t{1} << bit;
    }
    appendU64(out, value);
  }
}

} // namespace

std::vector<std::string> domainKeys(const std::vector<std::string> &domains, const std::vector<std::string> &suffixes, int version)
{
  std::set<std::string> seen;
  std::vector<std::string> keys;
  for (const std::string &suffix : suffixes) {
    if (!seen.insert(suffix).second) continue;
    if (!suffix.empty() && suffix.front() == '.') {
      keys.push_back(reversedByCodePoint("\r" + suffix));
    } else if (version == 1) {
      keys.push_back(reversedByCodePoint(suffix));
      if (seen.insert("." + suffix).second) keys.push_back(reversedByCodePoint("\r." + suffix));
    } else {
      keys.push_back(reversedByCodePoint("\n" + suffix));
    }
  }
  for (const std::string &domain : domains) {
    if (seen.insert(domain).second) keys.push_back(reversedByCodePoint(domain));
  }
  // std::string compares as unsigned bytes: the order the trie is built in. A key could only repeat
  // through strings holding the marker bytes themselves; the trie needs each key once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::string encodeDomainMatcher(const std::vector<std::string> &sortedKeys)
{
  // Breadth-first over the sorted keys: a node is the run of keys sharing its prefix, and its
  // children are the runs that share one more byte, queued in byte order, so a node's number is
  // its place in the queue and the labels come out in node order.
  struct Node
  {
    std::size_t first, last, depth; // keys [first, last) share the node's prefix of depth bytes
  };
  std::vector<Node> queue{{0, sortedKeys.size(), 0}};
  std::vector<bool> leaves;
  std::vector<bool> childBitmap;
  std::string labels;
  for (std::size_t n = 0; n < queue.size(); ++n) {
    auto [first, last, depth] = queue[n];
    // Sorted and unique: a key ending here is the node's first and only one.
    const bool leaf = first < last && sortedKeys[first].size() == depth;
    leaves.push_back(leaf);
    if (leaf) ++first;
    while (first < last) {
      const char label = sortedKeys[first][depth];
      std::size_t end = first;
      while (end < last && sortedKeys[end][depth] == label)
        ++end;
      queue.push_back({first, end, depth + 1});
      labels.push_back(label);
      childBitmap.push_back(false);
      first = end;
    }
    childBitmap.push_back(true);
  }
  std::string out(1, '\0'); // reserved
  appendBits(out, leaves);
  appendBits(out, childBitmap);
  appendBytes(out, labels);
  return out;
}

} // namespace rule_sets
