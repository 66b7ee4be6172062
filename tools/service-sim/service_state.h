#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "service_simulator.h"
#include "sim_catalog.h"
#include "sim_cipher.h"
#include "sim_group.h"
#include "sim_json_fwd.h"

// What goes on the wire for one request.
struct SimReply
{
  int status = 200;
  QByteArray body;
  QByteArray contentType;
};

// One answer of the service before it is encoded: an envelope (encrypted on the wire), plain
// JSON ("/app/config"), or a raw body (the payment pages, unknown paths).
struct ServiceAnswer
{
  enum Form { Envelope, PlainJson, Raw };
  Form form = Envelope;
  int status = 200;
  Json json;
  QByteArray body;
  QByteArray contentType;
};

// The service's state and the work of every endpoint: devices keyed by their machine
// identifier, a device account per device, named accounts with passwords, one session per
// device (token -> account and device), orders, messages, log reports, the update answer.
// It checks each request as the service does and refuses what it cannot read.
class ServiceState
{
public:
  explicit ServiceState(qint64 startedAt);

  void setBaseUrl(const QString &baseUrl) { _baseUrl = baseUrl; }
  void setPagesUrl(const QString &pagesUrl) { _pagesUrl = pagesUrl; } // where orders' payment pages are

  void setDomains(const QStringList &domains) { _domains = domains; }
  void setMaxClient(int maxClient) { _maxClient = maxClient; }
  void setConfigPair(const SimCipher::KeyPair &pair) { _configPair = pair; }
  void addAccount(const QString &username, const QString &password, int level, qint64 expireTime);
  void resetMessages(std::optional<qint64> datedFrom) { _messages = SimCatalog::messages(datedFrom.value_or(_startedAt)); }
  qint64 signInElsewhere(const QString &username, const QString &uuid, const QString &osType);
  void setUpdate(bool hasNewVersion, bool isForce, const QString &updateContent);
  void setPackage(const QString &name, const QByteArray &bytes) { _packages.insert(name, bytes); }
  void setUpdatePackage(ServiceSimulator::UpdatePackage package) { _updatePackage = package; }
  void setGroups(std::optional<QList<SimGroup>> groups)
  {
    _customGroups = true;
    _groups = std::move(groups);
  }
  void resetGroups()
  {
    _customGroups = false;
    _groups.reset();
  }
  void setCoreSwitches(std::optional<Json> switches) { _coreSwitches = std::move(switches); }
  void setLineConfig(std::optional<Json> config) { _lineConfig = std::move(config); }
  void setRuleSetFolder(const QString &folder) { _ruleSetFolder = folder; }
  void addMessage(const QString &title, const QString &content);
  QList<Json> reports() const { return _reports; }

  ServiceAnswer answer(const ServiceSimulator::Request &request);
  // An envelope the service sends for a refusal: {"code": code, "msg": msg, "data": null}.
  static Json envelope(qint64 code, const QString &msg);

private:
  struct Account
  {
    qint64 id = 0;
    qint64 userNumber = 0;
    QString username; // empty: the device account of deviceUuid
    QString password;
    qint64 level = 0;
    qint64 expireTime = 0;
    QString deviceUuid;
    bool named() const { return !username.isEmpty(); }
  };
  struct Device
  {
    qint64 eid = 0;
    QString uuid;
    Json description; // as the client last described it, with its "eid"
  };
  struct Session
  {
    QString token;
    qint64 accountId = 0;
    qint64 eid = 0;
    qint64 createTime = 0;
  };
  struct Order
  {
    qint64 orderId = 0;
    qint64 accountId = 0;
    qint64 priceId = 0;
    QString payType;
    bool paid = false;
  };
  struct Call
  {
    const ServiceSimulator::Request &request;
    Json body; // the JSON object of a POST, or null
    const Session *session = nullptr;
  };
  using Handler = std::optional<Json> (ServiceState::*)(const Call &); // nothing: the envelope has no data
  struct Endpoint
  {
    const char *method;
    const char *path;
    bool needsSession;
    Handler handler;
  };
  static const Endpoint kEndpoints[];

  std::optional<Json> login(const Call &call);
  std::optional<Json> user(const Call &call);
  std::optional<Json> userSession(const Call &call);
  std::optional<Json> setPassword(const Call &call);
  std::optional<Json> kickDevice(const Call &call);
  std::optional<Json> reportLog(const Call &call);
  std::optional<Json> version(const Call &call);
  std::optional<Json> groupList(const Call &call);
  // What the group list answers: the groups given with setGroups(), else the catalogue's.
  std::optional<QList<SimGroup>> servedGroups() const;
  std::optional<Json> lineConfig(const Call &call);
  std::optional<Json> planPrice(const Call &call);
  std::optional<Json> createOrder(const Call &call);
  std::optional<Json> messageList(const Call &call);

  ServiceAnswer appConfig(const ServiceSimulator::Request &request) const;
  ServiceAnswer payPage(const ServiceSimulator::Request &request);
  ServiceAnswer ruleSetFile(const ServiceSimulator::Request &request);
  ServiceAnswer appcast(const ServiceSimulator::Request &request) const;
  ServiceAnswer package(const ServiceSimulator::Request &request) const;
  static QByteArray releasePackage(const QString &os);
  static QByteArray signedBy(const QByteArray &bytes);
  ServiceAnswer downloadPage(const ServiceSimulator::Request &request) const;

  Device &deviceFor(const QString &uuid, const Json &description);
  Account &deviceAccount(const QString &uuid);
  Account &createAccount(const QString &username, const QString &password, qint64 level, qint64 expireTime);
  Account *namedAccount(const QString &username);
  QString startSession(qint64 accountId, qint64 eid);
  const Session *sessionFor(const ServiceSimulator::Request &request) const;
  Account &accountOf(const Call &call);
  qint64 effectiveLevel(const Account &account) const;
  qint64 now() const;

  qint64 _startedAt;
  QString _baseUrl;
  QString _pagesUrl;
  std::optional<QStringList> _domains;
  int _maxClient = 3;
  SimCipher::KeyPair _configPair = SimCipher::configPair(); // line configurations
  std::map<qint64, Account> _accounts;
  QHash<QString, Device> _devices; // by machine identifier
  QList<Session> _sessions;        // in the order they began
  QList<Order> _orders;
  QList<SimMessage> _messages; // newest first
  QList<Json> _reports;
  bool _hasNewVersion = false;
  QHash<QString, QByteArray> _packages; // "/packages/<name>"
  ServiceSimulator::UpdatePackage _updatePackage = ServiceSimulator::UpdatePackage::signedPackage;
  bool _isForce = false;
  QString _updateContent;
  bool _customGroups = false;             // setGroups() was called
  std::optional<QList<SimGroup>> _groups; // then: what the group list answers (nothing: a null list)
  std::optional<Json> _coreSwitches;      // the line configurations' "stand_in" object
  QString _ruleSetFolder;                 // served at <pages>/rules/ when set
  std::optional<Json> _lineConfig;        // sent in place of the catalogue's line configuration
  qint64 _nextAccountId = 1001;
  qint64 _nextEid = 5001;
  qint64 _nextOrderId = 880001;
  qint64 _nextMessageId = 100;
};
