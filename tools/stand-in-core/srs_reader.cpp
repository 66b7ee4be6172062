#include "srs_reader.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace srs {

namespace {

// A failure on the way, carrying the core's text; the callers put the context in front.
struct Failure
{
  std::string text;
};

[[noreturn]] void fail(std::string text)
{
  throw Failure{std::move(text)};
}

// Runs read() and puts context in front of whatever it fails with ("read rule[1]: ", "Labels: ").
template<class Read> auto within(const std::string &context, Read read)
{
  try {
    return read();
  } catch (Failure &failure) {
    failure.text = context + failure.text;
    throw;
  }
}

// The payload as the core gets it: inflated on demand, 4 KB at a time, from the deflate data
// after the zlib header. Once the data ends, every further read fails with what ended it: "EOF"
// after a stream whose trailer matches, "zlib: invalid checksum" when it does not, "unexpected
// EOF" when the data or the trailer is cut, a flate error when the data is corrupt. Reads follow
// Go's io.ReadFull: nothing left gives that ending, part of what was asked an "unexpected EOF".
class Payload
{
public:
  explicit Payload(std::string_view deflate) : _input(deflate)
  {
    _stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(_input.data()));
    _stream.avail_in = static_cast<uInt>(_input.size());
    if (inflateInit2(&_stream, -15) != Z_OK) fail("zlib: cannot start inflating");
  }
  ~Payload() { inflateEnd(&_stream); }
  Payload(const Payload &) = delete;
  Payload &operator=(const Payload &) = delete;

  std::uint8_t byte()
  {
    if (!available()) fail(_ending);
    return static_cast<std::uint8_t>(_buffer[_position++]);
  }

  std::string bytes(std::uint64_t count)
  {
    std::string out;
    while (out.size() < count) {
      if (!available()) fail(out.empty() || _ending != "EOF" ? _ending : "unexpected EOF");
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count - out.size(), _buffer.size() - _position));
      out.append(_buffer, _position, take);
      _position += take;
    }
    return out;
  }

  // A list of fixed-size elements: its count, then count * size bytes.
  std::string elements(std::uint64_t size)
  {
    const std::uint64_t count = uvarint();
    return bytes(count > UINT64_MAX / size ? UINT64_MAX : count * size);
  }

  // Go's binary.ReadUvarint.
  std::uint64_t uvarint()
  {
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
      if (!available()) fail(i > 0 && _ending == "EOF" ? "unexpected EOF" : _ending);
      const std::uint8_t b = byte();
      if (b < 0x80) {
        if (i == 9 && b > 1) break;
        return value | (std::uint64_t{b} << (7 * i));
      }
      value |= std::uint64_t{b & 0x7fu} << (7 * i);
    }
    fail("binary: varint overflows a 64-bit integer");
  }

  std::uint64_t u64()
  {
    const std::string raw = bytes(8);
    std::uint64_t value = 0;
    for (char c : raw)
      value = (value << 8) | static_cast<std::uint8_t>(c);
    return value;
  }

private:
  // Whether a byte is there, inflating more when the buffer is used up and the stream goes on.
  bool available()
  {
    while (_position == _buffer.size() && _ending.empty())
      inflateMore();
    return _position < _buffer.size();
  }

  void inflateMore()
  {
    _buffer.assign(4096, '\0');
    _position = 0;
    _stream.next_out = reinterpret_cast<Bytef *>(_buffer.data());
    _stream.avail_out = static_cast<uInt>(_buffer.size());
    const int result = inflate(&_stream, Z_NO_FLUSH);
    _buffer.resize(_buffer.size() - _stream.avail_out);
    _adler = adler32(_adler, reinterpret_cast<const Bytef *>(_buffer.data()), static_cast<uInt>(_buffer.size()));
    if (result == Z_STREAM_END) {
      const std::size_t rest = _stream.avail_in;
      if (rest < 4) {
        _ending = "unexpected EOF";
      } else {
        const auto *trailer = reinterpret_cast<const unsigned char *>(_stream.next_in);
        const uLong stored = (uLong{trailer[0]} << 24) | (uLong{trailer[1]} << 16) | (uLong{trailer[2]} << 8) | trailer[3];
        _ending = stored == _adler ? "EOF" : "zlib: invalid checksum";
      }
    } else if (result == Z_BUF_ERROR) {
      _ending = "unexpected EOF"; // no input left, and the stream has not ended
    } else if (result == Z_DATA_ERROR) {
      _ending = "flate: corrupt input before offset " + std::to_string(_stream.total_in);
    } else if (result != Z_OK) {
      _ending = "zlib: inflate failed (" + std::to_string(result) + ")";
    }
  }

  std::string_view _input;
  z_stream _stream{};
  std::string _buffer;
  std::size_t _position = 0;
  uLong _adler = adler32(0, nullptr, 0);
  std::string _ending; // empty while the stream goes on
};

enum ItemType : std::uint8_t {
  QueryType = 0,
  Network = 1,
  Domain = 2,
  DomainKeyword = 3,
  DomainRegex = 4,
  SourceIpCidr = 5,
  IpCidr = 6,
  SourcePort = 7,
  SourcePortRange = 8,
  Port = 9,
  PortRange = 10,
  ProcessName = 11,
  ProcessPath = 12,
  PackageName = 13,
  WifiSsid = 14,
  WifiBssid = 15,
  AdGuardDomain = 16,
  ProcessPathRegex = 17,
  NetworkType = 18,
  NetworkIsExpensive = 19,
  NetworkIsConstrained = 20,
  EndOfItems = 0xff,
};

std::vector<std::string> readStrings(Payload &payload)
{
  std::vector<std::string> out;
  const std::uint64_t count = payload.uvarint();
  for (std::uint64_t i = 0; i < count; ++i)
    out.push_back(payload.bytes(payload.uvarint()));
  return out;
}

std::vector<IpRange> readIpSet(Payload &payload)
{
  if (payload.byte() != 1) fail("invalid argument");
  const std::uint64_t count = payload.u64();
  std::vector<IpRange> ranges;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string context = "[" + std::to_string(i) + "]: ";
    const std::string from = within(context + "From: ", [&] { return payload.bytes(payload.uvarint()); });
    const std::string to = within(context + "To: ", [&] { return payload.bytes(payload.uvarint()); });
    // Ends of other sizes, or of two families, load without error and match nothing.
    if (from.size() != to.size() || (from.size() != 4 && from.size() != 16)) continue;
    IpRange range;
    range.size = static_cast<int>(from.size());
    std::copy(from.begin(), from.end(), range.from.begin());
    std::copy(to.begin(), to.end(), range.to.begin());
    ranges.push_back(range);
  }
  return ranges;
}

bool bit(const std::string &words, std::size_t index)
{
  const std::size_t byteIndex = 8 * (index / 64) + 7 - (index % 64) / 8;
  return byteIndex < words.size() && (static_cast<std::uint8_t>(words[byteIndex]) >> (index % 8)) & 1;
}

// The succinct trie: the leaf bits, the child bitmap (a 0 for each child, a 1 closing each node,
// nodes in breadth-first order) and the labels of nodes 1, 2, ... Rebuilt as explicit nodes.
void readDomainMatcher(Payload &payload, Rule &rule)
{
  payload.byte(); // reserved, and ignored by the core
  const std::string leaves = within("Leaves: ", [&] { return payload.elements(8); });
  const std::string bitmap = within("LabelBitmap: ", [&] { return payload.elements(8); });
  const std::string labels = within("Labels: ", [&] { return payload.bytes(payload.uvarint()); });
  rule.domainChildren.assign(1, {});
  std::size_t current = 0;
  std::size_t next = 1;
  for (std::size_t i = 0; i < bitmap.size() * 8 && current < next; ++i) {
    if (bit(bitmap, i)) {
      ++current;
    } else if (next - 1 < labels.size()) {
      rule.domainChildren[current].emplace_back(static_cast<std::uint8_t>(labels[next - 1]), static_cast<std::uint32_t>(next));
      rule.domainChildren.emplace_back();
      ++next;
    }
  }
  rule.domainLeaves.resize(next);
  for (std::size_t node = 0; node < next; ++node)
    rule.domainLeaves[node] = bit(leaves, node);
}

Rule readRule(Payload &payload);

Rule readDefaultRule(Payload &payload)
{
  Rule rule;
  std::uint8_t lastType = 0;
  for (;;) {
    const std::uint8_t type = payload.byte();
    if (type == EndOfItems) break;
    switch (type) {
    case QueryType:
    case SourcePort:
    case Port:
      payload.elements(2);
      break;
    case NetworkType:
      payload.elements(1);
      break;
    case Network:
    case SourcePortRange:
    case PortRange:
    case ProcessName:
    case ProcessPath:
    case PackageName:
    case WifiSsid:
    case WifiBssid:
    case ProcessPathRegex:
      readStrings(payload);
      break;
    case Domain:
      readDomainMatcher(payload, rule);
      break;
    case DomainKeyword:
      rule.domainKeywords = readStrings(payload);
      break;
    case DomainRegex:
      rule.domainRegexes = readStrings(payload);
      break;
    case SourceIpCidr:
      rule.sourceIpCidr = readIpSet(payload);
      break;
    case IpCidr:
      rule.ipCidr = readIpSet(payload);
      break;
    case NetworkIsExpensive:
    case NetworkIsConstrained:
      break;
    case AdGuardDomain:
      fail("AdGuard domain rules are not read by the stand-in core");
    default:
      fail("unknown rule item type: " + std::to_string(type) + ", last type: " + std::to_string(lastType));
    }
    if (!rule.has(type)) rule.itemTypes.push_back(type);
    lastType = type;
  }
  rule.invert = payload.byte() != 0;
  return rule;
}

Rule readLogicalRule(Payload &payload)
{
  Rule rule;
  rule.logical = true;
  const std::uint8_t mode = payload.byte();
  if (mode > 1) fail("unknown logical mode: " + std::to_string(mode));
  rule.orMode = mode == 1;
  const std::uint64_t count = payload.uvarint();
  for (std::uint64_t i = 0; i < count; ++i) {
    rule.rules.push_back(within("read logical rule [" + std::to_string(i) + "]: ", [&] { return readRule(payload); }));
  }
  rule.invert = payload.byte() != 0;
  return rule;
}

Rule readRule(Payload &payload)
{
  const std::uint8_t type = payload.byte();
  if (type == 0) return readDefaultRule(payload);
  if (type == 1) return readLogicalRule(payload);
  fail("unknown rule type: " + std::to_string(type));
}

// Whether the regex leaves a "(" open, outside classes and escapes: RE2's "missing closing )".
bool leavesParenthesisOpen(const std::string &expression)
{
  int depth = 0;
  bool inClass = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\\') {
      ++i;
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
      if (i + 1 < expression.size() && expression[i + 1] == ']') ++i; // "[]...]" holds a "]"
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    }
  }
  return depth > 0;
}

// What the core checks as it makes its rules of the loaded ones.
void prepare(Rule &rule, const std::string &context)
{
  if (rule.logical) {
    if (rule.rules.empty()) fail(context + "missing rules");
    for (std::size_t i = 0; i < rule.rules.size(); ++i)
      prepare(rule.rules[i], context + "rules[" + std::to_string(i) + "]: ");
    return;
  }
  if (rule.itemTypes.empty()) fail(context + "missing conditions");
  for (std::size_t i = 0; i < rule.domainRegexes.size(); ++i) {
    const std::string &expression = rule.domainRegexes[i];
    try {
      rule.compiledRegexes.emplace_back(expression, std::regex::ECMAScript);
    } catch (const std::regex_error &) {
      const std::string why = leavesParenthesisOpen(expression) ? "error parsing regexp: missing closing ): `" + expression + "`"
                                                                : std::string("error parsing regexp");
      fail(context + "domain_regex: parse expression " + std::to_string(i) + ": " + why);
    }
  }
}

std::string lowercased(std::string_view text)
{
  std::string out(text);
  for (char &c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Code points keep their bytes in order; a stray byte counts as one.
std::string reversedByCodePoint(const std::string &text)
{
  std::vector<std::string_view> points;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xf0) {
      length = 4;
    } else if (lead >= 0xe0) {
      length = 3;
    } else if (lead >= 0xc0) {
      length = 2;
    }
    length = std::min(length, text.size() - i);
    points.emplace_back(text.data() + i, length);
    i += length;
  }
  std::string out;
  for (auto point = points.rbegin(); point != points.rend(); ++point)
    out += *point;
  return out;
}

std::int64_t child(const Rule &rule, std::size_t node, std::uint8_t label)
{
  for (const auto &[childLabel, childNode] : rule.domainChildren[node]) {
    if (childLabel == label) return childNode;
  }
  return -1;
}

// The core's walk down the trie of reversed keys: a "\r" child matches whatever is left of the
// name, a "\n" child matches when the rest goes on with a dot, and at the end of the name a
// key's end or either marker below matches.
bool matchesDomainKeys(const Rule &rule, const std::string &name)
{
  if (rule.domainChildren.empty()) return false;
  const std::string reversed = reversedByCodePoint(name);
  std::size_t node = 0;
  for (char c : reversed) {
    if (child(rule, node, '\r') >= 0) return true;
    if (c == '.' && child(rule, node, '\n') >= 0) return true;
    const std::int64_t next = child(rule, node, static_cast<std::uint8_t>(c));
    if (next < 0) return false;
    node = static_cast<std::size_t>(next);
  }
  return rule.domainLeaves[node] || child(rule, node, '\r') >= 0 || child(rule, node, '\n') >= 0;
}

// An address for comparison: the family first (IPv4 before IPv6), then the bytes.
struct Address
{
  int size = 0;
  std::array<std::uint8_t, 16> bytes{};
  bool operator<(const Address &other) const
  {
    if (size != other.size) return size < other.size;
    return bytes < other.bytes;
  }
};

bool parseIpv4(std::string_view text, std::uint8_t *out)
{
  int part = 0;
  int value = -1;
  for (char c : text) {
    if (c == '.') {
      if (value < 0 || part == 3) return false;
      out[part++] = static_cast<std::uint8_t>(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  if (value < 0 || part != 3) return false;
  out[3] = static_cast<std::uint8_t>(value);
  return true;
}

bool parseIpv6(std::string_view text, std::array<std::uint8_t, 16> &out)
{
  // The groups before and after "::", each of 1 to 4 hex digits; an IPv4 tail counts as two.
  std::vector<std::uint8_t> head;
  std::vector<std::uint8_t> tail;
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
  auto groups = [](std::string_view part, std::vector<std::uint8_t> &bytes, bool last) {
    if (part.empty()) return true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = part.find(':', start);
      const std::string_view group = part.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (end == std::string_view::npos && last && group.find('.') != std::string_view::npos) {
        std::uint8_t v4[4];
        if (!parseIpv4(group, v4)) return false;
        bytes.insert(bytes.end(), v4, v4 + 4);
        return true;
      }
      if (group.empty() || group.size() > 4) return false;
      unsigned value = 0;
      for (char c : group) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
      }
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
      bytes.push_back(static_cast<std::uint8_t>(value));
      if (end == std::string_view::npos) return true;
      start = end + 1;
    }
  };
  if (gap == std::string_view::npos) {
    if (!groups(text, head, true) || head.size() != 16) return false;
  } else {
    if (!groups(text.substr(0, gap), head, false) || !groups(text.substr(gap + 2), tail, true)) return false;
    if (head.size() + tail.size() > 14) return false;
  }
  out.fill(0);
  std::copy(head.begin(), head.end(), out.begin());
  std::copy(tail.begin(), tail.end(), out.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return true;
}

Address parseQueryAddress(std::string_view text)
{
  Address address;
  if (text.find(':') != std::string_view::npos) {
    address.size = 16;
    if (!parseIpv6(text, address.bytes)) throw std::invalid_argument("not an IP address: " + std::string(text));
  } else {
    address.size = 4;
    if (!parseIpv4(text, address.bytes.data())) throw std::invalid_argument("not an IP address: " + std::string(text));
  }
  return address;
}

// The core's lookup: a binary search on the ranges' starts as they lie in the file (the writer
// must sort them), then whether the range found reaches the address.
bool contains(const std::vector<IpRange> &ranges, const Address &address)
{
  // The first range starting after the address (Go's sort.Search), by hand: the ranges need not
  // be sorted, and the search must go as the core's goes even then.
  std::size_t low = 0;
  std::size_t high = ranges.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (address < Address{ranges[middle].size, ranges[middle].from}) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low == 0) return false;
  const IpRange &range = ranges[low - 1];
  return range.size == address.size && !(Address{range.size, range.to} < address);
}

struct Query
{
  bool isName = false;
  std::string name;
  Address address;
};

bool matches(const Rule &rule, const Query &query)
{
  bool result = false;
  if (rule.logical) {
    if (rule.orMode) {
      result = std::any_of(rule.rules.begin(), rule.rules.end(), [&](const Rule &r) { return matches(r, query); });
    } else {
      result = std::all_of(rule.rules.begin(), rule.rules.end(), [&](const Rule &r) { return matches(r, query); });
    }
  } else {
    const bool otherItems = std::any_of(rule.itemTypes.begin(), rule.itemTypes.end(), [](std::uint8_t type) {
      return type != Domain && type != DomainKeyword && type != DomainRegex && type != IpCidr;
    });
    if (!otherItems && query.isName) {
      result = matchesDomainKeys(rule, query.name) ||
               std::any_of(rule.domainKeywords.begin(), rule.domainKeywords.end(),
                           [&](const std::string &keyword) { return query.name.find(keyword) != std::string::npos; }) ||
               std::any_of(rule.compiledRegexes.begin(), rule.compiledRegexes.end(),
                           [&](const std::regex &regex) { return std::regex_search(query.name, regex); });
    } else if (!otherItems) {
      result = contains(rule.ipCidr, query.address);
    }
  }
  return result != rule.invert;
}

bool matchesAny(const Loaded &ruleSet, const Query &query)
{
  if (!ruleSet.ok) return false;
  return std::any_of(ruleSet.rules.begin(), ruleSet.rules.end(), [&](const Rule &rule) { return matches(rule, query); });
}

Loaded load(std::string_view file)
{
  Loaded loaded;
  // Go's io.ReadFull of the magic: nothing gives EOF, part of it an unexpected EOF.
  if (file.empty()) fail("EOF");
  if (file.size() < 3) fail("unexpected EOF");
  if (file.substr(0, 3) != "SRS") fail("invalid sing-box rule-set file");
  if (file.size() < 4) fail("EOF");
  loaded.version = static_cast<std::uint8_t>(file[3]);
  if (loaded.version > 3) fail("unsupported version: " + std::to_string(loaded.version));
  // The zlib header, checked as Go's compress/zlib checks it.
  std::string_view rest = file.substr(4);
  if (rest.size() < 2) fail("unexpected EOF");
  const auto cmf = static_cast<std::uint8_t>(rest[0]);
  const auto flg = static_cast<std::uint8_t>(rest[1]);
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0) fail("zlib: invalid header");
  rest.remove_prefix(2);
  if (flg & 0x20) {
    // A preset dictionary: the core has none, whose Adler-32 is 1.
    if (rest.size() < 4) fail("unexpected EOF");
    if (rest.substr(0, 4) != std::string_view("\0\0\0\1", 4)) fail("zlib: invalid dictionary");
    rest.remove_prefix(4);
  }
  Payload payload(rest);
  const std::uint64_t count = payload.uvarint();
  for (std::uint64_t i = 0; i < count; ++i) {
    loaded.rules.push_back(within("read rule[" + std::to_string(i) + "]: ", [&] { return readRule(payload); }));
  }
  if (loaded.version == 0) fail("unknown rule-set version: 0");
  for (std::size_t i = 0; i < loaded.rules.size(); ++i)
    prepare(loaded.rules[i], "parse rule_set.rules.[" + std::to_string(i) + "]: ");
  loaded.ok = true;
  return loaded;
}

} // namespace

bool Rule::has(std::uint8_t itemType) const
{
  return std::find(itemTypes.begin(), itemTypes.end(), itemType) != itemTypes.end();
}

Loaded read(std::string_view fileBytes)
{
  try {
    return load(fileBytes);
  } catch (const Failure &failure) {
    Loaded failed;
    failed.error = failure.text;
    return failed;
  }
}

bool matchesDomain(const Loaded &ruleSet, std::string_view name)
{
  Query query;
  query.isName = true;
  query.name = lowercased(name);
  return matchesAny(ruleSet, query);
}

bool matchesAddress(const Loaded &ruleSet, std::string_view address)
{
  Query query;
  query.address = parseQueryAddress(address);
  return matchesAny(ruleSet, query);
}

} // namespace srs
