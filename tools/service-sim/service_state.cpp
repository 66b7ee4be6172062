#include "service_state.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <algorithm>
#include <exception>
#include <initializer_list>

#include <zlib.h>

#include "model/config_data.h"
#include "model/group_resp.h"
#include "model/line_config_resp.h"
#include "model/login_resp.h"
#include "model/msg_resp.h"
#include "model/node_data.h"
#include "model/order_create_resp.h"
#include "model/update_resp.h"
#include "model/user_resp.h"
#include "model/user_session_resp.h"
#include "model/vip_resp.h"
#include "service_refusal.h"
#include "sim_catalog.h"
#include "sim_log.h"
#include "util/encrypt_utils.h"

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
constexpr qint64 kSessionTtlSeconds = 30 * 24 * 3600;

ServiceRefusal malformed(const QString &what)
{
  return ServiceRefusal(ServiceSimulator::malformedCode, what);
}

ServiceRefusal refused(const QString &what)
{
  return ServiceRefusal(ServiceSimulator::refusedCode, what);
}

// Body fields and the JSON kinds the service reads them as. A required field must be there
// (null when the client has no value); an optional one is left out rather than sent as null.
enum class Kind { Text, Number, Bool, Object };
enum class Presence { Required, RequiredNotNull, Optional };
struct FieldRule
{
  const char *name;
  Kind kind;
  Presence presence;
};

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
  }
  return "";
}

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
  }
  return false;
}

QString jsonKind(const Json &value)
{
  return QString::fromLatin1(value.type_name());
}

void checkFields(const Json &body, std::initializer_list<FieldRule> rules)
{
  if (!body.is_object()) throw malformed(QStringLiteral("the body must be a JSON object"));
  for (const FieldRule &rule : rules) {
    const auto it = body.find(rule.name);
    if (it == body.end()) {
      if (rule.presence == Presence::Optional) continue;
      throw malformed(QStringLiteral("field \"%1\" is missing").arg(QLatin1String(rule.name)));
    }
    if (it->is_null()) {
      if (rule.presence == Presence::Required) continue;
      throw malformed(rule.presence == Presence::Optional
                          ? QStringLiteral("field \"%1\" is null: leave it out when there is no value").arg(QLatin1String(rule.name))
                          : QStringLiteral("field \"%1\" must not be null").arg(QLatin1String(rule.name)));
    }
    if (!hasKind(*it, rule.kind)) {
      throw malformed(QStringLiteral("field \"%1\" must be %2, not %3")
                          .arg(QLatin1String(rule.name), QLatin1String(kindName(rule.kind)), jsonKind(*it)));
    }
  }
}

std::optional<QString> text(const Json &body, const char *name)
{
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> number(const Json &body, const char *name)
{
  const auto it = body.find(name);
  if (it == body.end() || !it->is_number()) return std::nullopt;
  return it->get<qint64>();
}

void expectText(const Json &body, const char *name, const QString &expected)
{
  if (text(body, name) != expected) throw malformed(QStringLiteral("field \"%1\" must be \"%2\"").arg(QLatin1String(name), expected));
}

template<class R> R readRecord(const Json &json, const QString &what)
{
  try {
    return R::fromJson(json);
  } catch (const std::exception &e) {
    throw malformed(QStringLiteral("%1 cannot be read: %2").arg(what, QString::fromUtf8(e.what())));
  }
}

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
  const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray &in = *decoded;
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt; // 16: gzip header and trailer
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  zs.avail_in = uInt(in.size());
  QByteArray out;
  char buffer[16384];
  int rc = Z_OK;
  do {
    zs.next_out = reinterpret_cast<Bytef *>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || zs.avail_in != 0) return std::nullopt;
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

ServiceState::ServiceState(qint64 startedAt) : _startedAt(startedAt), _messages(SimCatalog::messages(startedAt))
{
  // Named accounts for trying things by hand.
  createAccount(QStringLiteral("demo"), QStringLiteral("demo1234"), 3, startedAt + 30 * kDayMs);
  createAccount(QStringLiteral("gold"), QStringLiteral("gold1234"), 2, startedAt + 30 * kDayMs);
  createAccount(QStringLiteral("expired"), QStringLiteral("expired1"), 2, startedAt - kDayMs);
}

qint64 ServiceState::now() const
{
  return QDateTime::currentMSecsSinceEpoch();
}

Json ServiceState::envelope(qint64 code, const QString &msg)
{
  return Json{{"code", code}, {"msg", msg.toStdString()}, {"data", nullptr}};
}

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

void ServiceState::setUpdate(bool hasNewVersion, bool isForce, const QString &updateContent)
{
  _hasNewVersion = hasNewVersion;
  _isForce = isForce;
  _updateContent = updateContent;
}

void ServiceState::addMessage(const QString &title, const QString &content)
{
  MsgData m;
  m.id = _nextMessageId++;
  m.title = title;
  m.content = content;
  m.type = 1;
  m.createTime = now();
  m.isRead = false;
  _messages.prepend(m);
}

ServiceState::Account &ServiceState::createAccount(const QString &username, const QString &password, qint64 level, qint64 expireTime)
{
  Account a;
  a.id = _nextAccountId++;
  a.userNumber = 100000 + a.id;
  a.username = username;
  a.password = password;
  a.level = level;
  a.expireTime = expireTime;
  return _accounts[a.id] = a;
}

ServiceState::Account *ServiceState::namedAccount(const QString &username)
{
  for (auto &[id, a] : _accounts) {
    if (a.named() && a.username == username) return &a;
  }
  return nullptr;
}

ServiceState::Device &ServiceState::deviceFor(const QString &uuid, const DeviceResp &description)
{
  auto it = _devices.find(uuid);
  if (it == _devices.end()) {
    Device d;
    d.eid = _nextEid++;
    d.uuid = uuid;
    it = _devices.insert(uuid, d);
  }
  it->description = description;
  it->description.eid = it->eid;
  return *it;
}

ServiceState::Account &ServiceState::deviceAccount(const QString &uuid)
{
  for (auto &[id, a] : _accounts) {
    if (!a.named() && a.deviceUuid == uuid) return a;
  }
  // A new device gets a trial of the first tier.
  Account &a = createAccount(QString(), randomText(10, "abcdefghjkmnpqrstuvwxyz23456789"), 1, now() + 3 * kDayMs);
  a.deviceUuid = uuid;
  return a;
}

QString ServiceState::startSession(qint64 accountId, qint64 eid)
{
  // One session per device: a new login ends the device's earlier one, whatever its account.
  _sessions.removeIf([eid](const Session &s) { return s.eid == eid; });
  Session s;
  s.token = randomText(40, "0123456789abcdef");
  s.accountId = accountId;
  s.eid = eid;
  s.createTime = now();
  _sessions.append(s);
  return s.token;
}

const ServiceState::Session *ServiceState::sessionFor(const ServiceSimulator::Request &request) const
{
  const QString authorization = request.headers.value(QStringLiteral("authorization"));
  if (!authorization.startsWith(QLatin1String("Bearer "))) return nullptr;
  const QString token = authorization.mid(7);
  if (token.isEmpty()) return nullptr;
  for (const Session &s : _sessions) {
    if (s.token == token) return &s;
  }
  return nullptr;
}

ServiceState::Account &ServiceState::accountOf(const Call &call)
{
  return _accounts.at(call.session->accountId);
}

qint64 ServiceState::effectiveLevel(const Account &account) const
{
  return account.expireTime > now() ? account.level : 0;
}

ServiceAnswer ServiceState::answer(const ServiceSimulator::Request &request)
{
  if (request.path == QLatin1String("/app/config")) return appConfig(request);
  if (request.path.startsWith(QLatin1String("/pay/"))) return payPage(request);
  if (request.path == QLatin1String("/appcast")) return appcast(request);
  if (request.path.startsWith(QLatin1String("/download/"))) return downloadPage(request);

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
      const DeviceResp d = readRecord<DeviceResp>(device, QStringLiteral("header \"device\""));
      if (!d.uuid) throw malformed(QStringLiteral("header \"device\" has no uuid"));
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
  ConfigData config;
  config.openAdAddress = _baseUrl;
  config.freeDesc = QStringLiteral("Invite a friend: you both get 3 days of Gold VIP.");
  config.guideCloseText = QStringLiteral("I use Velka VPN, join me: %url");
  config.domains = _domains.value_or(QStringList{_baseUrl});
  a.json = Json{{"code", 0}, {"msg", "ok"}, {"data", config.toJson()}};
  return a;
}

ServiceAnswer ServiceState::payPage(const ServiceSimulator::Request &request)
{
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
  const VipData plan = *SimCatalog::plan(order->priceId);
  const bool complete = m.hasCaptured(2) && !m.captured(2).isEmpty();
  if (complete && !order->paid) {
    // Paying extends the membership from today or from its current end, whichever is later,
    // and raises the tier to the plan's.
    order->paid = true;
    if (auto it = _accounts.find(order->accountId); it != _accounts.end()) {
      Account &acc = it->second;
      acc.level = effectiveLevel(acc) > 0 ? std::max(acc.level, *plan.level) : *plan.level;
      acc.expireTime = std::max(acc.expireTime, now()) + SimCatalog::planDays(plan) * kDayMs;
    }
  }
  const QString title = htmlEscape(plan.title.value_or(QString()));
  QString html =
      QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Order %1</title></head><body>"
                     "<h1>Order %1</h1><p>%2 &middot; %3%4 &middot; %5</p>")
          .arg(order->orderId)
          .arg(title, htmlEscape(plan.unit.value_or(QString())), htmlEscape(plan.price.value_or(QString())), htmlEscape(order->payType));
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
    w.writeAttribute(QStringLiteral("url"), QStringLiteral("%1/download/velka-%2-%3-setup").arg(_baseUrl, r.version, r.os));
    w.writeAttribute(sparkle, QStringLiteral("version"), r.build);
    w.writeAttribute(sparkle, QStringLiteral("shortVersionString"), r.version);
    w.writeAttribute(sparkle, QStringLiteral("os"), r.os);
    w.writeAttribute(QStringLiteral("length"), QStringLiteral("0"));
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
  const QString what = htmlEscape(request.path.mid(int(qstrlen("/download/"))));
  a.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Download %1</title></head><body>"
                          "<h1>Velka VPN: %1</h1><p>This is the local service simulator: it has no installer.</p></body></html>")
               .arg(what)
               .toUtf8();
  return a;
}

std::optional<Json> ServiceState::login(const Call &call)
{
  checkFields(call.body, {{"loginType", Kind::Text, Presence::RequiredNotNull},
                          {"account", Kind::Text, Presence::Required},
                          {"password", Kind::Text, Presence::Optional},
                          {"device", Kind::Object, Presence::RequiredNotNull},
                          {"referrer", Kind::Text, Presence::Required}});
  const QString type = *text(call.body, "loginType");
  const DeviceResp device = readRecord<DeviceResp>(call.body.at("device"), QStringLiteral("field \"device\""));
  const std::optional<QString> account = text(call.body, "account");
  LoginResp reply;

  if (type == QLatin1String("anonymous")) {
    if (!account) throw malformed(QStringLiteral("an anonymous login needs \"account\": the machine identifier"));
    const Device &d = deviceFor(*account, device);
    const Account &acc = deviceAccount(*account);
    reply.token = startSession(acc.id, d.eid);
    reply.realPassword = acc.password;
    return reply.toJson();
  }

  if (type == QLatin1String("username") || type == QLatin1String("reg")) {
    if (!call.body.contains("password")) throw malformed(QStringLiteral("loginType \"%1\" needs \"password\"").arg(type));
    const QString username = account.value_or(QString());
    const QString password = text(call.body, "password").value_or(QString());
    if (username.isEmpty()) throw refused(QStringLiteral("username cannot be empty"));
    if (password.isEmpty()) throw refused(QStringLiteral("password cannot be empty"));
    QString uuid = device.uuid.value_or(QString());
    if (uuid.isEmpty() && call.session) {
      for (const Device &d : std::as_const(_devices)) {
        if (d.eid == call.session->eid) uuid = d.uuid;
      }
    }
    if (uuid.isEmpty()) throw malformed(QStringLiteral("field \"device\" needs a uuid"));
    const Device &d = deviceFor(uuid, device);

    Account *acc = namedAccount(username);
    if (type == QLatin1String("username")) {
      if (!acc || acc->password != password) throw refused(QStringLiteral("wrong username or password"));
    } else {
      if (acc) throw refused(QStringLiteral("the username \"%1\" is taken").arg(username));
      acc = &createAccount(username, password, 1, now() + 3 * kDayMs);
    }
    QList<qint64> others;
    for (const Session &s : std::as_const(_sessions)) {
      if (s.accountId == acc->id && s.eid != d.eid && !others.contains(s.eid)) others.append(s.eid);
    }
    if (others.size() >= _maxClient) {
      throw refused(QStringLiteral("the account is signed in on %1 devices already, the most it may use").arg(_maxClient));
    }
    reply.token = startSession(acc->id, d.eid);
    return reply.toJson();
  }

  if (type == QLatin1String("logout") || type == QLatin1String("delete")) {
    if (!call.session) throw ServiceRefusal(401, QStringLiteral("the session is not valid, please sign in again"));
    const qint64 eid = call.session->eid;
    QString uuid;
    for (const Device &d : std::as_const(_devices)) {
      if (d.eid == eid) uuid = d.uuid;
    }
    if (type == QLatin1String("delete")) {
      const qint64 gone = call.session->accountId;
      _sessions.removeIf([gone](const Session &s) { return s.accountId == gone; });
      _accounts.erase(gone); // a deleted device account is replaced by a fresh one below
    }
    reply.token = startSession(deviceAccount(uuid).id, eid);
    return reply.toJson();
  }

  throw malformed(QStringLiteral("unknown loginType \"%1\"").arg(type));
}

std::optional<Json> ServiceState::user(const Call &call)
{
  const Account &acc = accountOf(call);
  UserResp u;
  u.id = acc.id;
  u.eid = call.session->eid;
  u.userNumber = acc.userNumber;
  if (acc.named()) u.username = acc.username;
  u.displayName = acc.named() ? acc.username : QStringLiteral("Guest %1").arg(acc.userNumber);
  u.havePassword = acc.named();
  u.role = QStringLiteral("user");
  u.level = effectiveLevel(acc);
  u.expireTime = acc.expireTime;
  u.status = acc.named() ? 1 : 0; // 0: a device account, not signed in
  u.canEnterShareCode = false;
  if (!acc.named()) u.realPassword = acc.password;
  return u.toJson();
}

std::optional<Json> ServiceState::userSession(const Call &call)
{
  const Account &acc = accountOf(call);
  UserSessionResp resp;
  resp.maxClient = _maxClient;
  QList<UserSessionData> list;
  for (const Session &s : std::as_const(_sessions)) {
    if (s.accountId != acc.id) continue;
    UserSessionData d;
    d.userId = acc.id;
    d.token = s.token.left(6) + QStringLiteral("******"); // other devices' tokens are not handed out
    d.createTime = s.createTime;
    d.ttl = kSessionTtlSeconds;
    d.invalid = false;
    d.role = QStringLiteral("user");
    d.level = effectiveLevel(acc);
    d.expireTime = acc.expireTime;
    for (const Device &dev : std::as_const(_devices)) {
      if (dev.eid == s.eid) d.device = dev.description;
    }
    list.append(d);
  }
  resp.list = list;
  return resp.toJson();
}

std::optional<Json> ServiceState::setPassword(const Call &call)
{
  checkFields(call.body, {{"oldPassword", Kind::Text, Presence::Required}, {"password", Kind::Text, Presence::Required}});
  Account &acc = accountOf(call);
  if (text(call.body, "oldPassword").value_or(QString()) != acc.password) throw refused(QStringLiteral("the old password is wrong"));
  const QString password = text(call.body, "password").value_or(QString());
  if (password.isEmpty()) throw refused(QStringLiteral("password cannot be empty"));
  acc.password = password;
  return std::nullopt;
}

std::optional<Json> ServiceState::kickDevice(const Call &call)
{
  checkFields(call.body, {{"eid", Kind::Number, Presence::Required}});
  const std::optional<qint64> eid = number(call.body, "eid");
  const qint64 accountId = call.session->accountId;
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
  Json report = call.body;
  report["logContent"] = log->toStdString();
  _reports.append(report);
  return std::nullopt;
}

std::optional<Json> ServiceState::version(const Call &call)
{
  checkFields(call.body, {{"appVersion", Kind::Text, Presence::Required},
                          {"appBuild", Kind::Number, Presence::Required},
                          {"flavor", Kind::Text, Presence::Required},
                          {"osType", Kind::Text, Presence::Required}});
  UpdateResp u;
  const std::optional<qint64> build = number(call.body, "appBuild");
  if (_hasNewVersion) {
    u.newAppVersion = QStringLiteral("9.9.0");
    u.newAppBuild = build.value_or(0) + 1;
    u.updateTitle = QStringLiteral("New version");
    u.updateContent = _updateContent;
  } else {
    u.newAppVersion = text(call.body, "appVersion");
    u.newAppBuild = build;
  }
  u.isForce = _hasNewVersion && _isForce;
  u.hasNewVersion = _hasNewVersion;
  u.showDialog = _hasNewVersion;
  return u.toJson();
}

std::optional<Json> ServiceState::groupList(const Call &)
{
  GroupResp resp;
  resp.list = _customGroups ? _groups : std::optional<QList<GroupData>>(SimCatalog::groups());
  return resp.toJson();
}

std::optional<Json> ServiceState::lineConfig(const Call &call)
{
  checkFields(call.body, {{"vpn_node", Kind::Object, Presence::RequiredNotNull},
                          {"version", Kind::Number, Presence::RequiredNotNull},
                          {"osType", Kind::Text, Presence::RequiredNotNull},
                          {"isSmart", Kind::Bool, Presence::RequiredNotNull}});
  if (number(call.body, "version") != 5) throw malformed(QStringLiteral("field \"version\" must be 5"));
  expectText(call.body, "osType", QStringLiteral("windows"));
  const NodeData asked = readRecord<NodeData>(call.body.at("vpn_node"), QStringLiteral("field \"vpn_node\""));
  if (!asked.id) throw malformed(QStringLiteral("field \"vpn_node\" has no id"));

  const qint64 level = effectiveLevel(accountOf(call));
  if (level <= 0) throw refused(QStringLiteral("your membership has expired"));
  const std::optional<NodeData> node = *asked.id == SimCatalog::autoNodeId ? SimCatalog::autoChoice(level) : SimCatalog::node(*asked.id);
  if (!node) throw refused(QStringLiteral("no such location"));
  if (node->level.value_or(0) > level) throw refused(QStringLiteral("this location needs a higher membership"));

  const LineData line = node->vpn_line_list->first();
  const QByteArray config = QByteArray::fromStdString(SimCatalog::lineConfig(*node, line).dump());
  LineConfigResp resp;
  resp.config = QString::fromLatin1(EncryptUtils::aesEncrypt(config, EncryptUtils::configPair()));
  resp.name = SimCatalog::lineName(*node, line);
  return resp.toJson();
}

std::optional<Json> ServiceState::planPrice(const Call &)
{
  VipResp resp;
  resp.list = SimCatalog::plans();
  resp.chencang = false;
  resp.control = 0;
  return resp.toJson();
}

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
  const std::optional<qint64> userId = number(call.body, "userId");
  if (userId && *userId != acc.id) throw refused(QStringLiteral("\"userId\" is not the signed-in user"));
  const std::optional<qint64> priceId = number(call.body, "priceId");
  if (!priceId) throw refused(QStringLiteral("choose a plan first"));
  if (!SimCatalog::plan(*priceId)) throw refused(QStringLiteral("no such plan"));

  Order order;
  order.orderId = _nextOrderId++;
  order.accountId = acc.id;
  order.priceId = *priceId;
  order.payType = payType;
  _orders.append(order);

  OrderCreateResp resp;
  resp.id = _orders.size();
  resp.orderId = order.orderId;
  resp.payUrl = QStringLiteral("%1/pay/%2").arg(_baseUrl).arg(order.orderId);
  resp.qrcode = resp.payUrl;
  resp.tradoNo = QStringLiteral("SIM%1").arg(order.orderId);
  resp.payTarget = payType;
  return resp.toJson();
}

std::optional<Json> ServiceState::messageList(const Call &)
{
  MsgResp resp;
  resp.list = _messages;
  return resp.toJson();
}
