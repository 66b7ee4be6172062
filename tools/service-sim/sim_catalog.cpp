/*
 * Builds the simulator's fixed catalogue: node groups, plans, welcome messages and the line
 * configuration a client receives for one node. Constant tables hold what differs from row to row,
 * and the build functions expand them into full records, deriving sort numbers, addresses, rates
 * and texts. Groups and plans are built on first use and then shared read-only, while messages are
 * built anew on each call because their dates depend on the start time passed in. A node found by
 * id or by automatic choice is what the line configuration is then made from.
 */
#include "sim_catalog.h"

#include <algorithm>
#include <vector>

#include "sim_json.h"

namespace {

// The member order matters, because the table fills rows by position. A row that stops after the
// line count leaves the flag null, and the group's key then takes its place.
struct NodeRow
{
  qint64 id;
  const char *name;
  qint64 level; // 1 trial and up, 2 Gold VIP and up, 3 Black Gold only
  qint64 ping;
  int lines; // one or two
  const char *flag = nullptr; // the node's key, its flag code; the group's when not given
};

struct GroupRow
{
  const char *name;
  const char *key; // also the flag code of its nodes
  std::vector<NodeRow> nodes;
};

// The names exercise the client's translation of the service's texts: whole-text hits
// ("自动匹配"), longest fragment first ("印度尼西亚" before "印度"), several fragments in one
// name, full-width brackets, and a name without Chinese at all.
const std::vector<GroupRow> &groupRows()
{
  // Node ids must stay unique across all groups, since lookup by id returns the first match. A
  // recommended node is therefore a row of its own: 101 and 111 are separate nodes with separate
  // lines, despite similar names.
  static const std::vector<GroupRow> rows = {
      {"推荐线路",
       "recommend",
       {{SimCatalog::autoNodeId, "自动匹配", 1, 0, 1, "auto"},
        {101, "香港 01（推荐线路）", 1, 38, 2, "hk"},
        {102, "日本 东京 01（推荐线路）", 2, 52, 2, "jp"}}},
      {"香港", "hk", {{111, "香港01", 1, 35, 2}, {112, "香港02", 2, 41, 1}, {113, "香港03", 3, 29, 2}, {114, "香港 IPLC 04", 3, 24, 1}}},
      {"台湾", "tw", {{121, "台湾01", 1, 58, 1}, {122, "台湾02", 2, 61, 2}}},
      {"日本", "jp", {{131, "日本 东京01", 1, 55, 2}, {132, "日本 东京02", 2, 57, 1}, {133, "日本 大阪01", 3, 63, 2}}},
      {"韩国", "kr", {{141, "韩国 首尔01", 2, 66, 1}, {142, "韩国 首尔02", 3, 64, 2}}},
      {"新加坡", "sg", {{151, "新加坡01", 1, 78, 2}, {152, "新加坡02", 2, 81, 1}}},
      {"美国",
       "us",
       {{161, "美国 洛杉矶01", 1, 152, 2},
        {162, "美国 硅谷01", 2, 160, 1},
        {163, "美国 纽约01", 2, 221, 1},
        {164, "美国 西雅图01", 3, 171, 2},
        {165, "美国 芝加哥01", 3, 198, 1}}},
      {"印度尼西亚", "id", {{171, "印度尼西亚 雅加达01", 2, 96, 2}, {172, "印尼02", 2, 101, 1}}},
      {"马来西亚", "my", {{181, "马来西亚 吉隆坡01", 2, 88, 1}}},
      {"泰国", "th", {{191, "泰国 曼谷01", 2, 84, 2}}},
      {"越南", "vn", {{201, "越南 胡志明01", 2, 92, 1}, {202, "越南 河内01", 3, 95, 1}}},
      {"印度", "in", {{211, "印度 孟买01", 2, 131, 1}}},
      {"英国", "uk", {{221, "英国 伦敦01", 2, 232, 2}, {222, "London 02", 3, 228, 1}}},
      {"德国", "de", {{231, "德国01", 2, 241, 1}}},
      {"澳大利亚", "au", {{241, "澳大利亚01", 3, 171, 1}, {242, "澳洲02", 2, 176, 2}}},
      {"加拿大", "ca", {{251, "加拿大01", 2, 189, 1}}},
  };
  return rows;
}

QString qs(const char *utf8)
{
  return QString::fromUtf8(utf8);
}

// Expands the rows in table order, so group and node positions become the sort numbers, both
// starting at 1. Adding a row in the middle shifts the addresses of all nodes after it.
QList<SimGroup> buildGroups()
{
  QList<SimGroup> groups;
  // Counts nodes, not lines: the two lines of a node share this last octet and differ in the
  // network prefix. It must stay below 255 to give a valid address; the present table ends at 34.
  int address = 0; // each line its own documentation address
  qint64 sort = 0;
  for (const GroupRow &g : groupRows()) {
    SimGroup group;
    group.name = qs(g.name);
    group.sort = ++sort;
    group.key = qs(g.key);
    group.portrait = qs(g.key);
    QList<SimNode> nodes;
    qint64 nodeSort = 0;
    // Starts at the highest level and falls to the lowest one among the nodes, so a group counts
    // as open as soon as one of its nodes is. Levels 2 and 3 give 2 for the group.
    qint64 groupLevel = 3;
    for (const NodeRow &row : g.nodes) {
      ++address;
      SimNode n;
      n.id = row.id;
      n.name = qs(row.name);
      n.portrait = qs(g.key);
      // The key is the node's flag code, as the service sends it ("uk" for the United Kingdom).
      n.key = qs(row.flag ? row.flag : g.key);
      // The increment happens here, so the uses of nodeSort below already see this node's
      // position. The second node of "hk" gets the code "hk02", sort 2 and weight 98.
      const QString code = QStringLiteral("%1%2").arg(qs(g.key)).arg(++nodeSort, 2, 10, QLatin1Char('0'));
      n.pingValue = row.ping;
      n.pingType = 0;
      n.level = row.level;
      n.type = 1;
      n.dlrate = row.level >= 3 ? 1000 : 300;
      n.uprate = row.level >= 3 ? 500 : 100;
      n.hidden = 0;
      n.sort = nodeSort;
      n.status = 1;
      n.weight = 100 - nodeSort;
      n.groupName = group.name;
      QList<SimLine> lines;
      for (int i = 1; i <= row.lines; ++i) {
        SimLine line;
        line.id = row.id == SimCatalog::autoNodeId ? 1 : row.id * 10 + i;
        line.address = i == 1 ? QStringLiteral("203.0.113.%1").arg(address) : QStringLiteral("198.51.100.%1").arg(address);
        line.port = i == 1 ? 443 : 8443;
        line.sni = QStringLiteral("%1-%2.nodes.velka-sim.invalid").arg(code).arg(i);
        line.middleDelay = 0;
        // The second line is always 7 slower than the first, so node 101 with ping 38 has delays
        // 38 and 45.
        line.delay = row.ping + (i - 1) * 7;
        lines.append(line);
      }
      n.lines = lines;
      // Needs at least one line, so a row's line count must not be 0.
      n.pingIp = lines.first().address;
      groupLevel = std::min(groupLevel, row.level);
      nodes.append(n);
    }
    group.level = groupLevel;
    group.nodes = nodes;
    groups.append(group);
  }
  return groups;
}

struct PlanRow
{
  qint64 id;
  const char *sku;
  const char *title;
  double price;
  int days;
  qint64 level;
  const char *discount;
  bool recommended;
};

// Being a namespace-scope object, this table is filled during static initialisation, so the plans
// must not be requested before that is done.
const std::vector<PlanRow> kPlans = {
    {11, "gold_1w", "1周", 1.99, 7, 2, "", false},         {12, "gold_1m", "1个月", 4.99, 30, 2, "-10%", false},
    {13, "gold_3m", "3个月", 12.9, 90, 2, "-15%", false},  {14, "gold_12m", "12个月", 39.0, 365, 2, "-35%", true},
    {21, "black_1m", "1个月", 9.9, 30, 3, "", false},      {22, "black_3m", "3个月", 25.0, 90, 3, "-16%", false},
    {23, "black_6m", "6个月", 45.5, 180, 3, "-23%", true}, {24, "black_1y", "1年", 80.0, 365, 3, "-33%", false},
};

QList<SimPlan> buildPlans()
{
  // The per-day note comes in the spellings the service uses, spaced or not, some in
  // full-width brackets.
  const char *const notes[] = {"折合 USD %1 / 天", "折合USD%1/天", "（折合 USD %1/天）"};
  QList<SimPlan> plans;
  int i = 0;
  for (const PlanRow &row : kPlans) {
    SimPlan p;
    p.id = row.id;
    p.sku = qs(row.sku);
    p.title = qs(row.title);
    p.priceAccount = row.price;
    p.unit = QStringLiteral("$");
    p.days = row.days;
    p.price = QString::number(row.price, 'f', 2);
    p.discount = qs(row.discount);
    p.status = 1;
    // The spellings rotate by row, the fourth plan taking the first one again. Plan 11 costs 1.99
    // for 7 days, which gives 0.28 a day.
    p.smallDesc = qs(notes[i++ % 3]).arg(QString::number(row.price / row.days, 'f', 2));
    p.recommended = row.recommended;
    p.level = row.level;
    plans.append(p);
  }
  return plans;
}

} // namespace

// The price goes out twice, as a number in "priceAccount" and as text with two decimals in
// "price": 12.9 and "12.90". The duration is the number of days as a string, not a number.
Json SimPlan::toJson() const
{
  return Json{{"id", id},
              {"sku", SimJson::text(sku)},
              {"title", SimJson::text(title)},
              {"priceAccount", priceAccount},
              {"unit", SimJson::text(unit)},
              {"duration", std::to_string(days)},
              {"price", SimJson::text(price)},
              {"discount", SimJson::text(discount)},
              {"status", status},
              {"smallDesc", SimJson::text(smallDesc)},
              {"isYes", recommended},
              {"level", level}};
}

Json SimMessage::toJson() const
{
  return Json{{"id", id},     {"title", SimJson::text(title)}, {"content", SimJson::text(content)},
              {"type", type}, {"createTime", createTime},      {"isRead", isRead}};
}

// Built once, on the first call; later calls return the same list, so the reference stays valid
// until the program's static objects are destroyed.
const QList<SimGroup> &SimCatalog::groups()
{
  static const QList<SimGroup> groups = buildGroups();
  return groups;
}

std::optional<SimNode> SimCatalog::node(qint64 id)
{
  return node(id, groups());
}

// Searches a list the caller supplies, which may differ from the catalogue. The first node with
// the id wins, and an unknown id gives nothing.
std::optional<SimNode> SimCatalog::node(qint64 id, const QList<SimGroup> &among)
{
  for (const SimGroup &g : among) {
    // A group may come without a node list at all, which is different from an empty one and must
    // not be dereferenced.
    if (!g.nodes) continue;
    for (const SimNode &n : *g.nodes) {
      if (n.id == id) return n;
    }
  }
  return std::nullopt;
}

// Picks the node with the lowest ping that the level may use. Level 1 gets node 111 with ping 35,
// level 3 gets node 114 with ping 24, and level 0 gets nothing.
std::optional<SimNode> SimCatalog::autoChoice(qint64 level)
{
  std::optional<SimNode> best;
  for (const SimGroup &g : groups()) {
    for (const SimNode &n : *g.nodes) {
      // The automatic node has ping 0 and would win every time, so it is left out of its own
      // choice.
      if (n.id == autoNodeId || n.level.value_or(0) > level) continue;
      // The strict comparison keeps the earlier node in table order when two pings are equal.
      if (!best || n.pingValue < best->pingValue) best = n;
    }
  }
  return best;
}

const QList<SimPlan> &SimCatalog::plans()
{
  static const QList<SimPlan> plans = buildPlans();
  return plans;
}

std::optional<SimPlan> SimCatalog::plan(qint64 id)
{
  for (const SimPlan &p : plans()) {
    if (p.id == id) return p;
  }
  return std::nullopt;
}

// Dates the messages backwards from the given time, in milliseconds. The rows run from newest to
// oldest, the order the service state keeps its messages in, so a new row must fit its age.
QList<SimMessage> SimCatalog::messages(qint64 startedAt)
{
  constexpr qint64 hour = 3600 * 1000;
  const struct
  {
    qint64 id;
    const char *title;
    const char *content;
    qint64 age;
  } rows[] = {
      {3, "新线路上线", "日本 大阪、美国 芝加哥 新线路已上线，欢迎体验。", 2 * hour},
      {2, "Maintenance notice", "Hong Kong 02 will be under maintenance on Sunday from 02:00 to 04:00 (UTC+8).", 3 * 24 * hour},
      {1, "欢迎使用", "感谢使用！如有问题请联系在线客服。", 10 * 24 * hour},
  };
  QList<SimMessage> list;
  for (const auto &row : rows) {
    SimMessage m;
    m.id = row.id;
    m.title = qs(row.title);
    m.content = qs(row.content);
    m.createTime = startedAt - row.age;
    list.append(m);
  }
  return list;
}

// The index counts from 1, as in lineConfig(): the first line of "香港01" is "香港01-1".
QString SimCatalog::lineName(const SimNode &node, qsizetype index)
{
  return QStringLiteral("%1-%2").arg(node.name.value_or(QString())).arg(index);
}

// Builds a complete sing-box configuration with one proxy outbound, for the chosen line. The index
// runs from 1 to the number of lines, and the node must have its line list, with id and port set
// on that line, because these are dereferenced unchecked. A missing address or SNI becomes an
// empty string instead.
Json SimCatalog::lineConfig(const SimNode &node, qsizetype index, const QString &ruleSets)
{
  const SimLine &line = node.lines->at(index - 1);
  const std::string tag = QStringLiteral("%1-%2").arg(node.key.value_or(QStringLiteral("node"))).arg(index).toStdString();
  const std::string address = line.address.value_or(QString()).toStdString();
  const std::string sni = line.sni.value_or(QString()).toStdString();
  const std::string password = QStringLiteral("sim-line-%1").arg(*line.id).toStdString();
  const std::string rulesAt = ruleSets.toStdString();
  // The slash is added here, so the base address is expected without one at its end. Each name
  // serves as both tag and file name, and rules refer to the sets by that tag.
  const auto remoteRuleSet = [&rulesAt](const char *name) {
    return Json{{"tag", name},
                {"type", "remote"},
                {"format", "binary"},
                {"url", rulesAt + "/" + name + ".srs"},
                {"download_detour", "direct"}};
  };

  Json config = Json::object();
  config["log"] = {{"level", "info"}, {"timestamp", true}};
  // The remote resolver is reached through the selector, and its own server name is resolved by
  // the local one, which has no detour. Names in the "geosite-cn" set go to the local resolver,
  // the rest to the remote one.
  config["dns"] = {
      {"servers", Json::array({
                      {{"type", "https"},
                       {"tag", "dns-remote"},
                       {"server", "1.1.1.1"},
                       {"address_resolver", "dns-local"},
                       {"strategy", "prefer_ipv4"},
                       {"detour", "select"}},
                      {{"type", "udp"}, {"tag", "dns-local"}, {"server", "223.5.5.5"}, {"strategy", "ipv4_only"}},
                      // Names a selector that older configurations had; the client points it elsewhere.
                      {{"type", "udp"}, {"tag", "dns-fallback"}, {"server", "8.8.8.8"}, {"detour", "proxy"}},
                  })},
      {"rules", Json::array({{{"rule_set", Json::array({"geosite-cn"})}, {"server", "dns-local"}}})},
      {"final", "dns-remote"},
      {"independent_cache", true},
  };
  config["inbounds"] = Json::array({
      {{"type", "tun"},
       {"tag", "tun-in"},
       {"interface_name", "velka-tun"},
       {"inet4_address", "172.19.0.1/30"},
       {"inet6_address", Json::array({"fdfe:dcba:9876::1/126"})},
       {"mtu", 9000},
       {"auto_route", true},
       {"strict_route", true},
       {"stack", "mixed"},
       {"sniff", true},
       {"sniff_override_destination", true}},
      {{"type", "mixed"}, {"tag", "mixed-in"}, {"listen", "127.0.0.1"}, {"listen_port", 7890}, {"sniff", true}},
  });
  // nlohmann turns a brace list into an object when every element is a pair starting with a
  // string, so lists are spelled with Json::array to remain arrays whatever they hold.
  config["outbounds"] = Json::array({
      {{"type", "selector"}, {"tag", "select"}, {"outbounds", Json::array({"Auto", tag, "block"})}, {"default", "Auto"}},
      {{"type", "urltest"},
       {"tag", "Auto"},
       {"outbounds", Json::array({tag})},
       {"url", "https://www.gstatic.com/generate_204"},
       {"interval", "3m"},
       {"tolerance", 50}},
      {{"type", "trojan"},
       {"tag", tag},
       {"server", address},
       {"server_port", *line.port},
       {"password", password},
       {"tls", {{"enabled", true}, {"server_name", sni}, {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}}}}},
      {{"type", "direct"}, {"tag", "direct"}},
      {{"type", "block"}, {"tag", "block"}},
      {{"type", "dns"}, {"tag", "dns-out"}},
  });
  // Rules are tried in order and the first match decides: DNS traffic is taken out first, then
  // advertising names are blocked, then private addresses go direct. Whatever is left follows the
  // selector, which defaults to "Auto".
  config["route"] = {
      {"rules", Json::array({
                    {{"protocol", "dns"}, {"outbound", "dns-out"}},
                    {{"rule_set", Json::array({"geosite-category-ads-all"})}, {"outbound", "block"}},
                    {{"ip_is_private", true}, {"outbound", "direct"}},
                })},
      {"rule_set", Json::array({remoteRuleSet("geoip-cn"), remoteRuleSet("geosite-cn"), remoteRuleSet("geosite-category-ads-all")})},
      {"final", "select"},
      {"auto_detect_interface", true},
  };
  config["experimental"] = {
      {"clash_api", {{"external_controller", "127.0.0.1:9090"}, {"secret", ""}}},
      {"cache_file", {{"enabled", true}, {"path", "cache.db"}}},
  };
  return config;
}
