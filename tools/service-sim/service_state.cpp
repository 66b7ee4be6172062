#include "service_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zlib.h>

#include "service_refusal.h"
#include "sim_catalog.h"
#include "sim_cipher.h"
#include "sim_json.h"
#include "sim_key_pairs.h"
#include "sim_log.h"

namespace {

// Times are milliseconds since the epoch, so a day is 86,400,000; the session ttl below is in
// seconds instead.
constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
// 30 days, 2,592,000 seconds, as the session list reports it.
constexpr qint64 kSessionTtlSeconds = 30 * 24 * 3600;

// For a request that breaks the protocol itself. answer() logs these as warnings, while other
// refusals go to the info log.
ServiceRefusal malformed(const QString &what)
{
  return ServiceRefusal(ServiceSimulator::malformedCode, what);
}

// For a well-formed request that the service turns down, such as a login with a wrong password.
// The text reaches the client as the envelope's "msg".
ServiceRefusal refused(const QString &what)
{
  return ServiceRefusal(ServiceSimulator::refusedCode, what);
}

// Body fields and the JSON kinds the service reads them as. A required field must be there
// (null when the client has no value); an optional one is left out rather than sent as null.
enum class Kind { Text, Number, Bool, Object, List };
// Required: present, null when the client has no value; Optional: left out when there is no
// value; Nullable: a record's field, which the client writes as null or leaves out.
enum class Presence { Required, RequiredNotNull, Optional, Nullable };
// One row of a body check. The name is kept as a bare pointer, so it must outlive the rule; string
// literals do.
struct FieldRule
{
  const char *name;
  Kind kind;
  Presence presence;
};

// The article is part of the text because it lands in the middle of a sentence: "must be a number,
// not string".
const char *kindName(Kind kind)
{
  switch (kind) {
  case Kind::Text:
    return "a text";
  case Kind::Number:
    return "a number";
  case Kind::Bool:
    return "a boolean";
  case Kind::Object:
    return "an object";
  case Kind::List:
    return "a list";
  }
  // Reached only by a value outside the enum. With no default label above, a compiler can warn
  // when a new Kind has no case.
  return "";
}

// Number takes integers and fractions alike, so 1.5 passes where an id is expected. A JSON null
// matches none of the kinds; checkObject() deals with it beforehand.
bool hasKind(const Json &value, Kind kind)
{
  switch (kind) {
  case Kind::Text:
    return value.is_string();
  case Kind::Number:
    return value.is_number();
  case Kind::Bool:
    return value.is_boolean();
  case Kind::Object:
    return value.is_object();
  case Kind::List:
    return value.is_array();
  }
  return false;
}

// The JSON library's own word for the kind, such as "string" or "array", which is why messages
// name the expected and the found kind in different styles.
QString jsonKind(const Json &value)
{
  return QString::fromLatin1(value.type_name());
}

// Checks an object against the fields the service reads: each one's presence and kind, and no
// key the service does not know (a misspelt key would otherwise pass as a missing value).
// within names the object in messages when it is nested ("field \"device\"").
void checkObject(const Json &body, std::span<const FieldRule> rules, const QString &within = QString())
{
  // A nested problem then reads: field "device": field "uuid" must be a text, not number.
  const QString prefix = within.isEmpty() ? QString() : within + QStringLiteral(": ");
  // A POST with an empty body reaches the handlers as a null value, and this is where it is turned
  // down.
  if (!body.is_object())
    throw malformed(within.isEmpty() ? QStringLiteral("the body must be a JSON object")
                                     : within + QStringLiteral(" must be a JSON object"));
  // A missing key and a null key are judged apart: missing passes for Optional and Nullable, null
  // passes for Required and Nullable, and RequiredNotNull accepts neither.
  for (const FieldRule &rule : rules) {
    const auto it = body.find(rule.name);
    if (it == body.end()) {
      if (rule.presence == Presence::Optional || rule.presence == Presence::Nullable) continue;
      throw malformed(prefix + QStringLiteral("field \"%1\" is missing").arg(QLatin1String(rule.name)));
    }
    if (it->is_null()) {
      if (rule.presence == Presence::Required || rule.presence == Presence::Nullable) continue;
      throw malformed(prefix +
                      (rule.presence == Presence::Optional
                           ? QStringLiteral("field \"%1\" is null: leave it out when there is no value").arg(QLatin1String(rule.name))
                           : QStringLiteral("field \"%1\" must not be null").arg(QLatin1String(rule.name))));
    }
    // The key is present and not null from here on, so a caller may read a RequiredNotNull field
    // without testing for a value.
    if (!hasKind(*it, rule.kind)) {
      throw malformed(prefix + QStringLiteral("field \"%1\" must be %2, not %3")
                                   .arg(QLatin1String(rule.name), QLatin1String(kindName(rule.kind)), jsonKind(*it)));
    }
  }
  // Runs after the rules, so a misspelt required key is reported as the missing one: "pasword" for
  // a required "password" says that "password" is missing. With an optional "password" the message
  // names "pasword" instead.
  for (const auto &item : body.items()) {
    const bool known = std::any_of(rules.begin(), rules.end(), [&](const FieldRule &r) { return item.key() == r.name; });
    if (!known)
      throw malformed(prefix + QStringLiteral("field \"%1\" is not one the service reads").arg(QString::fromStdString(item.key())));
  }
}

// Lets a handler write its rules inline. The span points into the caller's temporary list, which
// lives until the call returns, so checkObject() must not keep it.
void checkFields(const Json &body, std::initializer_list<FieldRule> rules)
{
  checkObject(body, std::span<const FieldRule>(rules.begin(), rules.size()));
}

// A device description (the "device" header and the login's "device"): every key may be null
// or left out.
constexpr FieldRule kDeviceFields[] = {
    {"eid", Kind::Number, Presence::Nullable},
    {"model", Kind::Text, Presence::Nullable},
    {"osVersion", Kind::Text, Presence::Nullable},
    {"language", Kind::Text, Presence::Nullable},
    {"brand", Kind::Text, Presence::Nullable},
    {"osType", Kind::Text, Presence::Nullable},
    {"osName", Kind::Text, Presence::Nullable},
    {"countryCode", Kind::Text, Presence::Nullable},
    {"country", Kind::Text, Presence::Nullable},
    {"region", Kind::Text, Presence::Nullable},
    {"city", Kind::Text, Presence::Nullable},
    {"simCode", Kind::Text, Presence::Nullable},
    {"deviceName", Kind::Text, Presence::Nullable},
    {"deviceCountry", Kind::Text, Presence::Nullable},
    {"uuid", Kind::Text, Presence::Nullable},
    {"packageName", Kind::Text, Presence::Nullable},
    {"flavor", Kind::Text, Presence::Nullable},
    {"appVersionName", Kind::Text, Presence::Nullable},
    {"appVersionCode", Kind::Number, Presence::Nullable},
};

// The node the client sends back for a line configuration ("vpn_node"), and its lines.
constexpr FieldRule kNodeFields[] = {
    {"id", Kind::Number, Presence::Nullable},         {"name", Kind::Text, Presence::Nullable},
    {"desc", Kind::Text, Presence::Nullable},         {"portrait", Kind::Text, Presence::Nullable},
    {"area_ids", Kind::Text, Presence::Nullable},     {"ping_ip", Kind::Text, Presence::Nullable},
    {"ping_value", Kind::Number, Presence::Nullable}, {"key", Kind::Text, Presence::Nullable},
    {"ping_type", Kind::Number, Presence::Nullable},  {"level", Kind::Number, Presence::Nullable},
    {"type", Kind::Number, Presence::Nullable},       {"describe", Kind::Text, Presence::Nullable},
    {"dlrate", Kind::Number, Presence::Nullable},     {"uprate", Kind::Number, Presence::Nullable},
    {"notes", Kind::Text, Presence::Nullable},        {"tos", Kind::Text, Presence::Nullable},
    {"hidden", Kind::Number, Presence::Nullable},     {"sort", Kind::Number, Presence::Nullable},
    {"area", Kind::Text, Presence::Nullable},         {"tags", Kind::Text, Presence::Nullable},
    {"status", Kind::Number, Presence::Nullable},     {"vpn_line_list", Kind::List, Presence::Nullable},
    {"weight", Kind::Number, Presence::Nullable},     {"groupName", Kind::Text, Presence::Nullable},
};
constexpr FieldRule kLineFields[] = {
    {"id", Kind::Number, Presence::Nullable},           {"conn_address", Kind::Text, Presence::Nullable},
    {"conn_port", Kind::Number, Presence::Nullable},    {"conn_sni", Kind::Text, Presence::Nullable},
    {"middle_delay", Kind::Number, Presence::Nullable}, {"delay", Kind::Number, Presence::Nullable},
};

// The device description as the service keeps it: the keys it knows, in its order.
Json readDevice(const Json &device, const QString &what)
{
  // Throws on an unknown key or a wrong kind, so nothing unchecked gets into the stored
  // description.
  checkObject(device, kDeviceFields, what);
  Json kept = Json::object();
  // A key the client left out is stored as null, so the kept object has every key of the table
  // whatever was sent.
  for (const FieldRule &rule : kDeviceFields)
    kept[rule.name] = device.value(rule.name, Json());
  return kept;
}

// The field table proves only that "vpn_line_list" is a list, so its elements are checked here one
// by one. A list that is null or left out is accepted.
void checkNode(const Json &node, const QString &what)
{
  checkObject(node, kNodeFields, what);
  const auto lines = node.find("vpn_line_list");
  if (lines == node.end() || lines->is_null()) return;
  for (const Json &line : *lines)
    checkObject(line, kLineFields, what + QStringLiteral(" line"));
}

using SimJson::numberAt;
using SimJson::textAt;

std::optional<QString> text(const Json &body, const char *name)
{
  return textAt(body, name);
}

std::optional<qint64> number(const Json &body, const char *name)
{
  return numberAt(body, name);
}

// An absent value compares unequal to the expected text, so it fails in the same way as a wrong
// one.
void expectText(const Json &body, const char *name, const QString &expected)
{
  if (text(body, name) != expected) throw malformed(QStringLiteral("field \"%1\" must be \"%2\"").arg(QLatin1String(name), expected));
}

// Draws one character at a time, so characters may repeat. The alphabet must not be empty;
// bounded(n) gives 0 to n - 1, which keeps the terminating zero out.
QString randomText(int length, const char *alphabet)
{
  const int n = int(qstrlen(alphabet));
  QString out;
  for (int i = 0; i < length; ++i)
    out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(n)]);
  return out;
}

// The text of Base64 gzip data (the log upload's "logContent"), or nothing.
std::optional<QString> gunzipBase64(const QString &base64)
{
  // Strict decoding: by default Qt skips characters that are not Base64, and damaged data would
  // pass. Characters outside Latin-1 turn into "?", which is not Base64 either and fails too.
  const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray &in = *decoded;
  // Zeroing the struct leaves the allocator fields null, which makes zlib use its own, and sets
  // the input fields that inflateInit2 looks at.
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt; // 16: gzip header and trailer
  // zlib's input pointer is not const by default, hence the cast; inflate() only reads through it.
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  zs.avail_in = uInt(in.size());
  QByteArray out;
  char buffer[16384];
  int rc = Z_OK;
  do {
    // The same buffer is offered again in each round. What inflate() leaves in avail_out tells how
    // much it wrote: 6384 left of 16384 means 10000 bytes to append.
    zs.next_out = reinterpret_cast<Bytef *>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Input that is empty or cut short ends here as well: once inflate() can make no progress it
    // returns Z_BUF_ERROR, so the loop cannot spin on a truncated stream.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
  } while (rc != Z_STREAM_END);
  // Comes before the result is judged, so zlib's memory is freed on failure too. avail_in belongs
  // to the caller's struct and can still be read afterwards.
  inflateEnd(&zs);
  // Accepts exactly one complete gzip stream. Bytes left over, a second gzip member among them,
  // make the whole upload invalid.
  if (rc != Z_STREAM_END || zs.avail_in != 0) return std::nullopt;
  // Invalid UTF-8 becomes replacement characters, so the text can be put into JSON again.
  return QString::fromUtf8(out);
}

QString htmlEscape(const QString &s)
{
  return s.toHtmlEscaped();
}

} // namespace

// Which paths need a session: the account's own data, the line configurations and orders.
// The lists anyone may read (groups, plans, messages, the version check) are answered without
// one, as the client asks for them before its first login has come back.
const ServiceState::Endpoint ServiceState::kEndpoints[] = {
    {"GET", "/app/message/list", false, &ServiceState::messageList},
    {"GET", "/v1/user", true, &ServiceState::user},
    {"GET", "/v1/user/user_session", true, &ServiceState::userSession},
    {"GET", "/v1/plan/price", false, &ServiceState::planPrice},
    {"POST", "/v1/user/login", false, &ServiceState::login},
    {"POST", "/v1/user/set_password", true, &ServiceState::setPassword},
    {"POST", "/v1/user/kick_device", true, &ServiceState::kickDevice},
    {"POST", "/v1/user/report_log", true, &ServiceState::reportLog},
    {"POST", "/v1/android/version", false, &ServiceState::version},
    {"POST", "/v2/vpn/group/list", false, &ServiceState::groupList},
    {"POST", "/v3/vpn/line/config/encry", true, &ServiceState::lineConfig},
    {"POST", "/v2/order/create/epay", true, &ServiceState::createOrder},
};

// The start time is passed in rather than read from the clock; it dates the catalogue's messages,
// the accounts below and the releases in the update feed.
ServiceState::ServiceState(qint64 startedAt) : _startedAt(startedAt), _messages(SimCatalog::messages(startedAt))
{
  // Named accounts for trying things by hand.
  createAccount(QStringLiteral("demo"), QStringLiteral("demo1234"), 3, startedAt + 30 * kDayMs);
  createAccount(QStringLiteral("gold"), QStringLiteral("gold1234"), 2, startedAt + 30 * kDayMs);
  // Its membership ended a day before the start, so it can sign in but has level 0, and
  // lineConfig() refuses it until an order is paid.
  createAccount(QStringLiteral("expired"), QStringLiteral("expired1"), 2, startedAt - kDayMs);
}

// Read afresh on each call, so a membership can run out while the simulator is running.
qint64 ServiceState::now() const
{
  return QDateTime::currentMSecsSinceEpoch();
}

// The reply for a refusal: "data" is present and null. A successful reply without data has no such
// key at all; see the end of answer().
Json ServiceState::envelope(qint64 code, const QString &msg)
{
  return Json{{"code", code}, {"msg", msg.toStdString()}, {"data", nullptr}};
}

// Adds a named account or changes the one that has the name. An existing account keeps its id,
// user number and sessions, so a signed-in client sees the new level and expiry on its next
// request.
void ServiceState::addAccount(const QString &username, const QString &password, int level, qint64 expireTime)
{
  if (Account *existing = namedAccount(username)) {
    existing->password = password;
    existing->level = level;
    existing->expireTime = expireTime;
    return;
  }
  createAccount(username, password, level, expireTime);
}

// Signs an account in on another device without a login request, and returns that device's eid, or
// 0 when no account has the name. It goes straight to startSession(), so the device limit that
// login() applies does not count here.
qint64 ServiceState::signInElsewhere(const QString &username, const QString &uuid, const QString &osType)
{
  const Account *account = namedAccount(username);
  if (!account) return 0;
  // Replaces the whole description if the uuid is already known; deviceFor() adds the eid.
  Json description = Json::object();
  description["uuid"] = uuid.toStdString();
  description["osType"] = osType.toStdString();
  const Device &device = deviceFor(uuid, description);
  startSession(account->id, device.eid);
  return device.eid;
}

// Drives both the version check and the update feed, so the two agree on whether there is a
// release. The force flag has an effect only together with a new version.
void ServiceState::setUpdate(bool hasNewVersion, bool isForce, const QString &updateContent)
{
  _hasNewVersion = hasNewVersion;
  _isForce = isForce;
  _updateContent = updateContent;
}

void ServiceState::addMessage(const QString &title, const QString &content)
{
  SimMessage m;
  m.id = _nextMessageId++;
  m.title = title;
  m.content = content;
  m.createTime = now();
  // Put at the front, because messageList() sends the list in its stored order.
  _messages.prepend(m);
}

// Stores a new account under the next id and returns a reference to the stored copy, so later
// changes through it last. Nothing here looks for a duplicate name; addAccount() and login() call
// namedAccount() first.
ServiceState::Account &ServiceState::createAccount(const QString &username, const QString &password, qint64 level, qint64 expireTime)
{
  Account a;
  a.id = _nextAccountId++;
  // Derived from the id, so it is as unique as the id: account 7 gets 100007.
  a.userNumber = 100000 + a.id;
  a.username = username;
  a.password = password;
  a.level = level;
  a.expireTime = expireTime;
  return _accounts[a.id] = a;
}

// Finds a named account by its exact, case-sensitive name and skips device accounts. Returns null
// when there is none. The pointer refers to the stored account and must not be used once that
// account is erased.
ServiceState::Account *ServiceState::namedAccount(const QString &username)
{
  for (auto &[id, a] : _accounts) {
    if (a.named() && a.username == username) return &a;
  }
  return nullptr;
}

// Finds the device by its uuid or makes one. The eid is given once and stays the same, while the
// description is replaced by the latest one on each call.
ServiceState::Device &ServiceState::deviceFor(const QString &uuid, const Json &description)
{
  auto it = _devices.find(uuid);
  if (it == _devices.end()) {
    Device d;
    d.eid = _nextEid++;
    d.uuid = uuid;
    it = _devices.insert(uuid, d);
  }
  it->description = description;
  // The service's own number overwrites whatever eid the client put into its description, so the
  // session list shows the value that kickDevice() compares with.
  it->description["eid"] = it->eid;
  return *it;
}

// Finds the nameless account tied to a device, or makes it on first use. Signing in by name leaves
// it in place, so a later logout returns to the same account with the same expiry.
ServiceState::Account &ServiceState::deviceAccount(const QString &uuid)
{
  for (auto &[id, a] : _accounts) {
    if (!a.named() && a.deviceUuid == uuid) return a;
  }
  // A new device gets a trial of the first tier.
  Account &a = createAccount(QString(), randomText(10, "abcdefghjkmnpqrstuvwxyz23456789"), 1, now() + 3 * kDayMs);
  // createAccount() does not know about devices. Without this the search above would not find the
  // account, and the next call would make another trial.
  a.deviceUuid = uuid;
  return a;
}

// Adds and removes entries in _sessions, so a Session pointer taken earlier, such as the one in a
// Call, may no longer be valid afterwards. Callers copy the ids they need first and make this
// their last step.
QString ServiceState::startSession(qint64 accountId, qint64 eid)
{
  // One session per device: a new login ends the device's earlier one, whatever its account.
  _sessions.removeIf([eid](const Session &s) { return s.eid == eid; });
  Session s;
  // 40 random hex digits carry 160 bits, so the list is not searched for a clash.
  s.token = randomText(40, "0123456789abcdef");
  s.accountId = accountId;
  s.eid = eid;
  s.createTime = now();
  _sessions.append(s);
  return s.token;
}

// A missing header, another scheme, an empty token and an unknown token all give null. Whether
// that is an error is left to answer() and login(). The result points into _sessions and holds
// until that list changes.
const ServiceState::Session *ServiceState::sessionFor(const ServiceSimulator::Request &request) const
{
  const QString authorization = request.headers.value(QStringLiteral("authorization"));
  if (!authorization.startsWith(QLatin1String("Bearer "))) return nullptr;
  // 7 is the length of "Bearer " with its space.
  const QString token = authorization.mid(7);
  if (token.isEmpty()) return nullptr;
  for (const Session &s : _sessions) {
    if (s.token == token) return &s;
  }
  return nullptr;
}

// For handlers whose table row needs a session, since the pointer is not tested here. The account
// must exist, or at() throws; deleting an account therefore removes its sessions as well.
ServiceState::Account &ServiceState::accountOf(const Call &call)
{
  return _accounts.at(call.session->accountId);
}

// The level that counts right now: 0 from the moment of expiry on. The stored level stays as it
// was, so use this one wherever access is decided.
qint64 ServiceState::effectiveLevel(const Account &account) const
{
  return account.expireTime > now() ? account.level : 0;
}

ServiceAnswer ServiceState::answer(const ServiceSimulator::Request &request)
{
  if (request.path == QLatin1String("/app/config")) return appConfig(request);
  if (request.path.startsWith(QLatin1String("/pay/"))) return payPage(request);
  if (request.path.startsWith(QLatin1String("/rules/"))) return ruleSetFile(request);
  if (request.path == QLatin1String("/appcast")) return appcast(request);
  if (request.path.startsWith(QLatin1String("/download/"))) return downloadPage(request);
  if (request.path.startsWith(QLatin1String("/packages/"))) return package(request);

  const Endpoint *endpoint = nullptr;
  for (const Endpoint &e : kEndpoints) {
    if (request.path == QLatin1String(e.path)) endpoint = &e;
  }
  if (!endpoint) {
    qCWarning(lcSim).noquote() << request.method << request.path << "-> 404: the service has no such path";
    ServiceAnswer a;
    a.form = ServiceAnswer::Raw;
    a.status = 404;
    a.body = "Not Found";
    a.contentType = "text/plain; charset=utf-8";
    return a;
  }

  ServiceAnswer a;
  try {
    if (request.method != QLatin1String(endpoint->method)) {
      throw malformed(
          QStringLiteral("%1 %2: the service takes %3 here").arg(request.method, request.path, QLatin1String(endpoint->method)));
    }
    if (request.headers.value(QStringLiteral("version")) != QLatin1String("2.0")) {
      throw malformed(QStringLiteral("header \"version\" must be \"2.0\""));
    }
    if (request.headers.contains(QStringLiteral("device"))) {
      const auto bytes = QByteArray::fromBase64Encoding(request.headers.value(QStringLiteral("device")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
      if (!bytes) throw malformed(QStringLiteral("header \"device\" is not Base64"));
      const Json device = Json::parse(bytes.decoded.constData(), bytes.decoded.constData() + bytes.decoded.size(), nullptr, false);
      if (!device.is_object()) throw malformed(QStringLiteral("header \"device\" is not the Base64 of a JSON object"));
      if (!textAt(readDevice(device, QStringLiteral("header \"device\"")), "uuid")) {
        throw malformed(QStringLiteral("header \"device\" has no uuid"));
      }
    }
    const Session *session = sessionFor(request);
    if (endpoint->needsSession && !session) throw ServiceRefusal(401, QStringLiteral("the session is not valid, please sign in again"));

    Json body;
    if (request.method == QLatin1String("POST") && !request.body.isEmpty()) {
      if (!request.headers.value(QStringLiteral("content-type")).startsWith(QLatin1String("application/json"))) {
        throw malformed(QStringLiteral("a body must be sent as \"application/json\""));
      }
      body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
      if (body.is_discarded()) throw malformed(QStringLiteral("the body is not JSON"));
      if (!body.is_object()) throw malformed(QStringLiteral("the body must be a JSON object, not %1").arg(jsonKind(body)));
    }
    const std::optional<Json> data = (this->*endpoint->handler)(Call{request, body, session});
    a.json = Json{{"code", 0}, {"msg", "ok"}};
    if (data) a.json["data"] = *data;
  } catch (const ServiceRefusal &r) {
    if (r.code == ServiceSimulator::malformedCode) {
      qCWarning(lcSim).noquote() << request.method << request.path << "malformed:" << r.message;
    } else {
      qCInfo(lcSim).noquote() << request.method << request.path << "refused" << r.code << r.message;
    }
    a.json = envelope(r.code, r.message);
  }
  return a;
}

ServiceAnswer ServiceState::appConfig(const ServiceSimulator::Request &request) const
{
  ServiceAnswer a;
  a.form = ServiceAnswer::PlainJson;
  if (request.method != QLatin1String("GET")) {
    qCWarning(lcSim).noquote() << request.method << request.path << "malformed: the service takes GET here";
    a.json = envelope(ServiceSimulator::malformedCode, QStringLiteral("%1 /app/config: the service takes GET here").arg(request.method));
    return a;
  }
  // "domains" falls back to this server's own address only when no list has been set; a list that
  // was set but is empty goes out empty.
  const Json config = {{"openAdAddress", SimJson::text(_baseUrl)},
                       {"freeDesc", "Invite a friend: you both get 3 days of Gold VIP."},
                       {"guideCloseText", "I use Velka VPN, join me: %url"},
                       {"domains", SimJson::texts(_domains.value_or(QStringList{_baseUrl}))}};
  a.json = Json{{"code", 0}, {"msg", "ok"}, {"data", config}};
  return a;
}

// Shows an order as a web page and, on the "/complete" address, pays it. The link on the unpaid
// page leads there.
ServiceAnswer ServiceState::payPage(const ServiceSimulator::Request &request)
{
  // "/pay/12" captures just the number; "/pay/12/complete" captures the suffix as well, which is
  // what tells showing from paying.
  static const QRegularExpression pattern(QStringLiteral("^/pay/(\\d+)(/complete)?$"));
  const QRegularExpressionMatch m = pattern.match(request.path);
  Order *order = nullptr;
  if (m.hasMatch()) {
    for (Order &o : _orders) {
      if (o.orderId == m.captured(1).toLongLong()) order = &o;
    }
  }
  ServiceAnswer a;
  a.form = ServiceAnswer::Raw;
  a.contentType = "text/html; charset=utf-8";
  if (!order || request.method != QLatin1String("GET")) {
    a.status = 404;
    a.body = "<!DOCTYPE html><html><body><p>No such order.</p></body></html>";
    return a;
  }
  // Dereferenced without a test because createOrder() stores an order only after finding its plan
  // in the catalogue.
  const SimPlan plan = *SimCatalog::plan(order->priceId);
  const bool complete = m.hasCaptured(2) && !m.captured(2).isEmpty();
  // The paid flag makes the step happen once: reloading the "/complete" page shows the order
  // without extending the membership again.
  if (complete && !order->paid) {
    // Paying extends the membership from today or from its current end, whichever is later,
    // and raises the tier to the plan's.
    order->paid = true;
    // The account may have been deleted since the order was made. The order then counts as paid
    // and no membership changes.
    if (auto it = _accounts.find(order->accountId); it != _accounts.end()) {
      Account &acc = it->second;
      // An active level 2 that buys a level 1 plan stays at 2; an expired level 3 that buys it
      // drops to 1. This has to come before the expiry is extended, or an expired account would
      // look active here and keep its old tier.
      acc.level = effectiveLevel(acc) > 0 ? std::max(acc.level, plan.level) : plan.level;
      // With 10 days left, a 30-day plan gives 40 days from now; after expiry it gives 30.
      acc.expireTime = std::max(acc.expireTime, now()) + plan.days * kDayMs;
    }
  }
  const QString title = htmlEscape(plan.title);
  // The four texts go into one arg() call, which fills all places in a single pass, so a "%3"
  // inside a plan's title would not be taken for a place to fill.
  QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Order %1</title></head><body>"
                                "<h1>Order %1</h1><p>%2 &middot; %3%4 &middot; %5</p>")
                     .arg(order->orderId)
                     .arg(title, htmlEscape(plan.unit), htmlEscape(plan.price), htmlEscape(order->payType));
  if (order->paid)
    html += QStringLiteral("<p id=\"state\">Paid. Return to the app to see your membership.</p>");
  else
    html += QStringLiteral("<p id=\"state\">Not paid yet.</p><p><a href=\"/pay/%1/complete\">Pay now</a></p>").arg(order->orderId);
  html += QStringLiteral("</body></html>");
  a.body = html.toUtf8();
  return a;
}

// The update feed of the client's update facility: a Sparkle appcast (RSS 2.0). It lists the
// first release (0.0.1) for the system asked for, a newer release for another system (which a
// client must pass over) and, while setUpdate() says there is one, the new release 9.9.0 with
// the update's text as its HTML notes and a download page on this server.
ServiceAnswer ServiceState::appcast(const ServiceSimulator::Request &request) const
{
  ServiceAnswer a;
  a.form = ServiceAnswer::Raw;
  const QString os = QUrlQuery(request.query).queryItemValue(QStringLiteral("osType")).toLower();
  if (request.method != QLatin1String("GET") || os.isEmpty()) {
    const QString what = os.isEmpty() ? QStringLiteral("the query needs osType") : QStringLiteral("the service takes GET here");
    qCWarning(lcSim).noquote() << request.method << request.path << "malformed:" << what;
    a.status = 400;
    a.body = what.toUtf8();
    a.contentType = "text/plain; charset=utf-8";
    return a;
  }
  const QString other = os == QLatin1String("macos") ? QStringLiteral("linux") : QStringLiteral("macos");
  struct Release
  {
    QString version;
    QString build;
    QString os;
    QString notesHtml;
  };
  QList<Release> releases;
  if (_hasNewVersion) {
    QString notes = _updateContent.toHtmlEscaped();
    notes.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    releases << Release{QStringLiteral("9.9.0"), QStringLiteral("990"), os, QStringLiteral("<h2>Velka VPN 9.9.0</h2><p>%1</p>").arg(notes)};
  }
  releases << Release{QStringLiteral("10.0.0"), QStringLiteral("1000"), other, QStringLiteral("<p>For another system.</p>")};
  releases << Release{QStringLiteral("0.0.1"), QStringLiteral("1"), os, QStringLiteral("<p>The first release.</p>")};

  const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
  const QString atom = QStringLiteral("http://www.w3.org/2005/Atom");
  QByteArray xml;
  QXmlStreamWriter w(&xml);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeNamespace(sparkle, QStringLiteral("sparkle")); // declared on <rss>
  w.writeNamespace(atom, QStringLiteral("atom"));
  w.writeStartElement(QStringLiteral("rss"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
  w.writeStartElement(QStringLiteral("channel"));
  w.writeTextElement(QStringLiteral("title"), QStringLiteral("Velka VPN"));
  w.writeTextElement(QStringLiteral("link"), _baseUrl);
  w.writeTextElement(QStringLiteral("description"), QStringLiteral("Velka VPN releases"));
  w.writeEmptyElement(atom, QStringLiteral("link")); // the feed's own address, not a release's
  w.writeAttribute(QStringLiteral("href"), _baseUrl + request.path + QLatin1Char('?') + request.query);
  w.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
  for (const Release &r : std::as_const(releases)) {
    w.writeStartElement(QStringLiteral("item"));
    w.writeTextElement(QStringLiteral("title"), QStringLiteral("Velka VPN %1").arg(r.version));
    w.writeTextElement(QStringLiteral("link"), QStringLiteral("%1/download/%2").arg(_baseUrl, r.os));
    w.writeTextElement(sparkle, QStringLiteral("version"), r.build);
    w.writeTextElement(sparkle, QStringLiteral("shortVersionString"), r.version);
    w.writeStartElement(QStringLiteral("description"));
    w.writeCDATA(r.notesHtml);
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("pubDate"), QDateTime::fromMSecsSinceEpoch(_startedAt, Qt::UTC).toString(Qt::RFC2822Date));
    w.writeEmptyElement(QStringLiteral("enclosure"));
    const bool release = r.version == QLatin1String("9.9.0");
    using P = ServiceSimulator::UpdatePackage;
    if (release) {
      const QString path = ServiceSimulator::releasePackagePath(r.os);
      QString address = _baseUrl + path;
      if (_updatePackage == P::httpLink) address.replace(QStringLiteral("https://"), QStringLiteral("http://"));
      w.writeAttribute(QStringLiteral("url"), address);
    } else {
      w.writeAttribute(QStringLiteral("url"), QStringLiteral("%1/download/velka-%2-%3-setup").arg(_baseUrl, r.version, r.os));
    }
    w.writeAttribute(sparkle, QStringLiteral("version"), r.build);
    w.writeAttribute(sparkle, QStringLiteral("shortVersionString"), r.version);
    w.writeAttribute(sparkle, QStringLiteral("os"), r.os);
    if (release) {
      const QByteArray bytes = releasePackage(r.os);
      qint64 length = bytes.size();
      if (_updatePackage == P::wrongLength) length += 1;
      if (_updatePackage == P::huge) length = 8LL * 1024 * 1024 * 1024;
      w.writeAttribute(QStringLiteral("length"), QString::number(length));
      if (_updatePackage != P::unsigned_)
        w.writeAttribute(sparkle, QStringLiteral("edSignature"), QString::fromLatin1(signedBy(bytes).toBase64()));
    } else {
      w.writeAttribute(QStringLiteral("length"), QStringLiteral("0"));
    }
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("application/octet-stream"));
    w.writeEndElement(); // item
  }
  w.writeEndElement(); // channel
  w.writeEndElement(); // rss
  w.writeEndDocument();
  a.body = xml;
  a.contentType = "application/rss+xml; charset=utf-8";
  return a;
}

// The download pages the feed links to: the simulator has no installer, only a page that says so.
ServiceAnswer ServiceState::downloadPage(const ServiceSimulator::Request &request) const
{
  ServiceAnswer a;
  a.form = ServiceAnswer::Raw;
  a.contentType = "text/html; charset=utf-8";
  // This part of the path is free text that appears in the page, so it is escaped before it goes
  // into the HTML.
  const QString what = htmlEscape(request.path.mid(int(qstrlen("/download/"))));
  a.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Download %1</title></head><body>"
                          "<h1>Velka VPN: %1</h1><p>This is the local service simulator: it has no installer.</p></body></html>")
               .arg(what)
               .toUtf8();
  return a;
}

// The package of release 9.9.0 for a system: made up, the same on every call.
QByteArray ServiceState::releasePackage(const QString &os)
{
  return QByteArray("MZ") + QByteArray(256 * 1024, 'v') + "velka 9.9.0 for " + os.toUtf8();
}

// An Ed25519 signature over bytes with the test update key, as the project's signing step makes it.
QByteArray ServiceState::signedBy(const QByteArray &bytes)
{
  static const QByteArray pem(VELKA_SIM_UPDATE_KEY_PEM);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  QByteArray signature(64, '\0');
  std::size_t size = 64;
  if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                     reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size())) != 1) {
    qCWarning(lcSim) << "signing the release package failed";
    return {};
  }
  return signature;
}

// An update package: the feed's release (as setUpdatePackage says), or one a test placed; 404
// for anything else.
ServiceAnswer ServiceState::package(const ServiceSimulator::Request &request) const
{
  ServiceAnswer a;
  a.form = ServiceAnswer::Raw;
  for (const QString &os : {QStringLiteral("windows"), QStringLiteral("linux"), QStringLiteral("macos")}) {
    if (request.path != ServiceSimulator::releasePackagePath(os)) continue;
    a.contentType = "application/octet-stream";
    a.body = releasePackage(os);
    if (_updatePackage == ServiceSimulator::UpdatePackage::tampered) a.body[a.body.size() / 2] = char(a.body.at(a.body.size() / 2) ^ 0x01);
    return a;
  }
  const auto found = _packages.constFind(request.path.mid(int(qstrlen("/packages/"))));
  if (found == _packages.cend()) {
    a.status = 404;
    a.contentType = "text/plain; charset=utf-8";
    a.body = "no such package";
    return a;
  }
  a.contentType = "application/octet-stream";
  a.body = *found;
  return a;
}

// One endpoint for five login types: anonymous, username, reg, logout and delete. Each success
// ends in startSession(), so the client gets a new token even when it signs out or deletes its
// account.
std::optional<Json> ServiceState::login(const Call &call)
{
  // The password is optional at this point because three of the five types do without it; username
  // and reg ask for it below.
  checkFields(call.body, {{"loginType", Kind::Text, Presence::RequiredNotNull},
                          {"account", Kind::Text, Presence::Required},
                          {"password", Kind::Text, Presence::Optional},
                          {"device", Kind::Object, Presence::RequiredNotNull},
                          {"referrer", Kind::Text, Presence::Required}});
  const QString type = *text(call.body, "loginType");
  const Json device = readDevice(call.body.at("device"), QStringLiteral("field \"device\""));
  const std::optional<QString> account = text(call.body, "account");
  // The reply: "token", and "realPassword" for an anonymous login.
  const auto reply = [](const QString &token, const std::optional<QString> &realPassword = std::nullopt) {
    Json data = Json{{"token", SimJson::text(token)}};
    SimJson::put(data, "realPassword", realPassword);
    return data;
  };

  if (type == QLatin1String("anonymous")) {
    if (!account) throw malformed(QStringLiteral("an anonymous login needs \"account\": the machine identifier"));
    // Here "account" is the device's uuid, so the same identifier leads back to the same device,
    // account and password each time.
    const Device &d = deviceFor(*account, device);
    const Account &acc = deviceAccount(*account);
    return reply(startSession(acc.id, d.eid), acc.password);
  }

  if (type == QLatin1String("username") || type == QLatin1String("reg")) {
    // A null password has already been refused by the field rules, so after this test it is a
    // text, though perhaps an empty one.
    if (!call.body.contains("password")) throw malformed(QStringLiteral("loginType \"%1\" needs \"password\"").arg(type));
    const QString username = account.value_or(QString());
    const QString password = text(call.body, "password").value_or(QString());
    if (username.isEmpty()) throw refused(QStringLiteral("username cannot be empty"));
    if (password.isEmpty()) throw refused(QStringLiteral("password cannot be empty"));
    QString uuid = textAt(device, "uuid").value_or(QString());
    // A client may leave the uuid out while it has a session; the device is then the one that
    // session belongs to, found through its eid.
    if (uuid.isEmpty() && call.session) {
      for (const Device &d : std::as_const(_devices)) {
        if (d.eid == call.session->eid) uuid = d.uuid;
      }
    }
    if (uuid.isEmpty()) throw malformed(QStringLiteral("field \"device\" needs a uuid"));
    const Device &d = deviceFor(uuid, device);

    Account *acc = namedAccount(username);
    // An unknown name and a wrong password get the same message.
    if (type == QLatin1String("username")) {
      if (!acc || acc->password != password) throw refused(QStringLiteral("wrong username or password"));
    } else {
      if (acc) throw refused(QStringLiteral("the username \"%1\" is taken").arg(username));
      // Registration starts with three days of level 1, the same trial a new device account gets.
      acc = &createAccount(username, password, 1, now() + 3 * kDayMs);
    }
    // Counts distinct devices other than this one, whose own session will be replaced anyway. With
    // a limit of 2 and sessions on A and B, a login from B counts 1 and passes, while one from C
    // counts 2 and is refused.
    QList<qint64> others;
    for (const Session &s : std::as_const(_sessions)) {
      if (s.accountId == acc->id && s.eid != d.eid && !others.contains(s.eid)) others.append(s.eid);
    }
    if (others.size() >= _maxClient) {
      throw refused(QStringLiteral("the account is signed in on %1 devices already, the most it may use").arg(_maxClient));
    }
    return reply(startSession(acc->id, d.eid));
  }

  if (type == QLatin1String("logout") || type == QLatin1String("delete")) {
    // The table cannot ask for a session here, because the other login types on this path work
    // without one.
    if (!call.session) throw ServiceRefusal(401, QStringLiteral("the session is not valid, please sign in again"));
    // Copied now, since the session it is read from is removed from the list below.
    const qint64 eid = call.session->eid;
    QString uuid;
    for (const Device &d : std::as_const(_devices)) {
      if (d.eid == eid) uuid = d.uuid;
    }
    if (type == QLatin1String("delete")) {
      // Taken before removeIf(), which drops the entry call.session points to. The account's
      // sessions on other devices end as well, so no session is left with an account that does not
      // exist.
      const qint64 gone = call.session->accountId;
      _sessions.removeIf([gone](const Session &s) { return s.accountId == gone; });
      _accounts.erase(gone); // a deleted device account is replaced by a fresh one below
    }
    // The device falls back to its own nameless account, and startSession() ends the session it
    // had until now.
    return reply(startSession(deviceAccount(uuid).id, eid));
  }

  throw malformed(QStringLiteral("unknown loginType \"%1\"").arg(type));
}

std::optional<Json> ServiceState::user(const Call &call)
{
  const Account &acc = accountOf(call);
  Json u = Json::object();
  u["id"] = acc.id;
  u["eid"] = call.session->eid;
  u["userNumber"] = acc.userNumber;
  // The key is left out for a device account rather than sent as null.
  if (acc.named()) u["username"] = SimJson::text(acc.username);
  u["displayName"] = SimJson::text(acc.named() ? acc.username : QStringLiteral("Guest %1").arg(acc.userNumber));
  u["havePassword"] = acc.named();
  u["role"] = "user";
  // 0 once the membership has run out, while "expireTime" below still tells when that was.
  u["level"] = effectiveLevel(acc);
  u["expireTime"] = acc.expireTime;
  u["status"] = acc.named() ? 1 : 0; // 0: a device account, not signed in
  u["canEnterShareCode"] = false;
  u["agentNum"] = 0;
  u["freeTime"] = 0;
  // A device account's password was generated, so the client learns it here; setPassword() asks
  // for it as the old one.
  if (!acc.named()) u["realPassword"] = SimJson::text(acc.password);
  return u;
}

// Lists the sessions of the caller's account, the caller's own included. A session stores only the
// device's eid, so the description is looked up for each entry.
std::optional<Json> ServiceState::userSession(const Call &call)
{
  const Account &acc = accountOf(call);
  Json list = Json::array();
  for (const Session &s : std::as_const(_sessions)) {
    if (s.accountId != acc.id) continue;
    Json d = Json::object();
    d["userId"] = acc.id;
    d["token"] = SimJson::text(s.token.left(6) + QStringLiteral("******")); // other devices' tokens are not handed out
    d["createTime"] = s.createTime;
    d["ttl"] = kSessionTtlSeconds;
    d["invalid"] = false;
    d["role"] = "user";
    d["level"] = effectiveLevel(acc);
    d["expireTime"] = acc.expireTime;
    for (const Device &dev : std::as_const(_devices)) {
      if (dev.eid == s.eid) d["device"] = dev.description;
    }
    list.push_back(d);
  }
  // The same limit that login() applies.
  return Json{{"maxClient", _maxClient}, {"list", list}};
}
std::optional<Json> ServiceState::setPassword(const Call &call)
{
  // Both keys must be there but may be null, and null is read as an empty text. A null new
  // password is therefore refused as empty rather than called malformed.
  checkFields(call.body, {{"oldPassword", Kind::Text, Presence::Required}, {"password", Kind::Text, Presence::Required}});
  Account &acc = accountOf(call);
  if (text(call.body, "oldPassword").value_or(QString()) != acc.password) throw refused(QStringLiteral("the old password is wrong"));
  const QString password = text(call.body, "password").value_or(QString());
  if (password.isEmpty()) throw refused(QStringLiteral("password cannot be empty"));
  // Sessions are left alone, so devices already signed in stay so.
  acc.password = password;
  return std::nullopt;
}

std::optional<Json> ServiceState::kickDevice(const Call &call)
{
  checkFields(call.body, {{"eid", Kind::Number, Presence::Required}});
  const std::optional<qint64> eid = number(call.body, "eid");
  // A copy, because removeIf() below changes the list that call.session points into.
  const qint64 accountId = call.session->accountId;
  // Used for both the test and the removal, so they cannot disagree. The account id is part of it
  // because an eid alone may belong to another account's session. A null eid matches nothing and
  // ends in the refusal.
  const auto ends = [&](const Session &s) { return eid && s.accountId == accountId && s.eid == *eid; };
  if (std::none_of(_sessions.cbegin(), _sessions.cend(), ends)) throw refused(QStringLiteral("no such device on this account"));
  _sessions.removeIf(ends); // the caller's own session too, when it names its own device
  return Json("success");
}

std::optional<Json> ServiceState::reportLog(const Call &call)
{
  checkFields(call.body, {{"logContent", Kind::Text, Presence::RequiredNotNull},
                          {"nodeName", Kind::Text, Presence::Optional},
                          {"lineId", Kind::Number, Presence::Optional},
                          {"vpnStatus", Kind::Text, Presence::Required},
                          {"networkType", Kind::Text, Presence::RequiredNotNull},
                          {"remark", Kind::Text, Presence::Optional}});
  expectText(call.body, "networkType", QStringLiteral("windows"));
  const std::optional<QString> log = gunzipBase64(*text(call.body, "logContent"));
  if (!log) throw malformed(QStringLiteral("field \"logContent\" is not Base64 of gzip data"));
  // Keeps the body as sent, except that the log is stored as readable text instead of Base64 gzip.
  // It is appended after all checks, so a refused upload leaves no trace.
  Json report = call.body;
  report["logContent"] = log->toStdString();
  _reports.append(report);
  return std::nullopt;
}

// Tells the client whether there is an update, as set by setUpdate().
std::optional<Json> ServiceState::version(const Call &call)
{
  checkFields(call.body, {{"appVersion", Kind::Text, Presence::Required},
                          {"appBuild", Kind::Number, Presence::Required},
                          {"flavor", Kind::Text, Presence::Required},
                          {"osType", Kind::Text, Presence::Required}});
  const std::optional<qint64> build = number(call.body, "appBuild");
  Json u = Json::object();
  if (_hasNewVersion) {
    u["newAppVersion"] = "9.9.0";
    // One above the caller's own build, so it is newer whatever the client reports: 120 gives 121,
    // and null gives 1.
    u["newAppBuild"] = build.value_or(0) + 1;
    u["updateTitle"] = "New version";
    u["updateContent"] = SimJson::text(_updateContent);
  } else {
    // With no update, the client's own version and build are sent back to it.
    SimJson::put(u, "newAppVersion", text(call.body, "appVersion"));
    SimJson::put(u, "newAppBuild", build);
  }
  u["isForce"] = _hasNewVersion && _isForce;
  u["hasNewVersion"] = _hasNewVersion;
  u["showDialog"] = _hasNewVersion;
  return u;
}

// Has three outcomes: the catalogue's groups by default, the custom groups once they are set, or
// no value when the custom setting holds no list. groupList() and lineConfig() both use it, so
// they see the same locations.
std::optional<QList<SimGroup>> ServiceState::servedGroups() const
{
  return _customGroups ? _groups : std::optional<QList<SimGroup>>(SimCatalog::groups());
}

std::optional<Json> ServiceState::groupList(const Call &)
{
  const std::optional<QList<SimGroup>> groups = servedGroups();
  return Json{{"list", groups ? SimJson::list(*groups) : Json()}}; // null when there is no list
}

std::optional<Json> ServiceState::lineConfig(const Call &call)
{
  checkFields(call.body, {{"vpn_node", Kind::Object, Presence::RequiredNotNull},
                          {"version", Kind::Number, Presence::RequiredNotNull},
                          {"osType", Kind::Text, Presence::RequiredNotNull},
                          {"isSmart", Kind::Bool, Presence::RequiredNotNull}});
  if (number(call.body, "version") != 5) throw malformed(QStringLiteral("field \"version\" must be 5"));
  expectText(call.body, "osType", QStringLiteral("windows"));
  checkNode(call.body.at("vpn_node"), QStringLiteral("field \"vpn_node\""));
  const std::optional<qint64> asked = numberAt(call.body.at("vpn_node"), "id");
  if (!asked) throw malformed(QStringLiteral("field \"vpn_node\" has no id"));

  const qint64 level = effectiveLevel(accountOf(call));
  if (level <= 0) throw refused(QStringLiteral("your membership has expired"));
  std::optional<SimNode> node;
  if (*asked == SimCatalog::autoNodeId) {
    node = SimCatalog::autoChoice(level);
  } else {
    // A location the group list serves, else one of the catalogue's (a test may list groups
    // without the location it connects to).
    const std::optional<QList<SimGroup>> served = servedGroups();
    if (served) node = SimCatalog::node(*asked, *served);
    if (!node || !node->lines || node->lines->isEmpty()) node = SimCatalog::node(*asked);
  }
  if (!node) throw refused(QStringLiteral("no such location"));
  if (node->level.value_or(0) > level) throw refused(QStringLiteral("this location needs a higher membership"));

  const QString rules = _ruleSetFolder.isEmpty() ? QStringLiteral("https://rules.velka-sim.invalid")
                                                 : (_pagesUrl.isEmpty() ? _baseUrl : _pagesUrl) + QStringLiteral("/rules");
  Json lineConfig = _lineConfig ? *_lineConfig : SimCatalog::lineConfig(*node, 1, rules);
  if (_coreSwitches) lineConfig["stand_in"] = *_coreSwitches;
  const QByteArray config = QByteArray::fromStdString(lineConfig.dump());
  return Json{{"config", SimCipher::encrypt(config, _configPair).toStdString()}, {"name", SimJson::text(SimCatalog::lineName(*node, 1))}};
}

ServiceAnswer ServiceState::ruleSetFile(const ServiceSimulator::Request &request)
{
  ServiceAnswer a;
  a.form = ServiceAnswer::Raw;
  a.contentType = "application/octet-stream";
  const QString name = request.path.mid(int(qstrlen("/rules/")));
  QFile file(QDir(_ruleSetFolder).filePath(name));
  if (_ruleSetFolder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) ||
      !file.open(QIODevice::ReadOnly)) {
    a.status = 404;
    a.body = "404 page not found\n";
    a.contentType = "text/plain; charset=utf-8";
    return a;
  }
  a.body = file.readAll();
  return a;
}

std::optional<Json> ServiceState::planPrice(const Call &)
{
  return Json{{"list", SimJson::list(SimCatalog::plans())}, {"chencang", false}, {"control", 0}};
}

// Records an unpaid order and returns the address of its pay page. The membership does not change
// until that page's "/complete" address is opened.
std::optional<Json> ServiceState::createOrder(const Call &call)
{
  checkFields(call.body, {{"payFrom", Kind::Text, Presence::Required},
                          {"payType", Kind::Text, Presence::RequiredNotNull},
                          {"userId", Kind::Number, Presence::Required},
                          {"returnUrl", Kind::Text, Presence::Required},
                          {"priceId", Kind::Number, Presence::Required},
                          {"device", Kind::Text, Presence::RequiredNotNull}});
  const QString payType = *text(call.body, "payType");
  if (payType != QLatin1String("alipay") && payType != QLatin1String("wxpay")) {
    throw malformed(QStringLiteral("field \"payType\" must be \"alipay\" or \"wxpay\""));
  }
  expectText(call.body, "device", QStringLiteral("mobile"));
  const Account &acc = accountOf(call);
  // A null "userId" is accepted: the order is booked on the session's account in either case, and
  // the field only has to agree with it when present.
  const std::optional<qint64> userId = number(call.body, "userId");
  if (userId && *userId != acc.id) throw refused(QStringLiteral("\"userId\" is not the signed-in user"));
  const std::optional<qint64> priceId = number(call.body, "priceId");
  // A missing "priceId" key is malformed, while a null one means that no plan was chosen and gets
  // this plain refusal.
  if (!priceId) throw refused(QStringLiteral("choose a plan first"));
  // payPage() relies on this test: it reads the plan of a stored order without checking again.
  if (!SimCatalog::plan(*priceId)) throw refused(QStringLiteral("no such plan"));

  Order order;
  order.orderId = _nextOrderId++;
  order.accountId = acc.id;
  order.priceId = *priceId;
  order.payType = payType;
  _orders.append(order);

  const QString payUrl = QStringLiteral("%1/pay/%2").arg(_pagesUrl.isEmpty() ? _baseUrl : _pagesUrl).arg(order.orderId);
  // "id" is the order's place in the list counted from 1, as the order has just been appended. The
  // pay page goes by "orderId", not by this number.
  return Json{{"id", _orders.size()},
              {"orderId", order.orderId},
              {"qrcode", SimJson::text(payUrl)},
              {"payUrl", SimJson::text(payUrl)},
              {"tradoNo", SimJson::text(QStringLiteral("SIM%1").arg(order.orderId))},
              {"payTarget", SimJson::text(payType)}};
}

// There is one message list for all accounts, so neither the session nor the body is looked at.
std::optional<Json> ServiceState::messageList(const Call &)
{
  return Json{{"newTimeDelay", 0}, {"list", SimJson::list(_messages)}};
}
