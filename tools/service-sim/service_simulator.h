#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

#include "sim_cipher.h"
#include "sim_group.h"
#include "sim_json_fwd.h"

class QHttpServerRequest;
class QHttpServerResponder;
class ServiceState;
class SimHttpServer;
struct SimReply;

// The service on loopback, for tests and the demo run: HTTPS with a CA and certificate made
// at start, every endpoint of the service with real state (device and named accounts,
// sessions, groups and nodes, plans, orders, messages, log reports), replies encrypted the
// way the service encrypts them, and faults injected per path.
//
// Apart from "/app/config" (plain JSON), "/pay/<orderId>" (the payment page of an order),
// "/appcast?osType=<osType>" (the update feed, a Sparkle appcast), "/download/<name>" (the
// download pages it links to) and "/__admin/..." (fault control, never recorded), every
// endpoint answers the reply envelope {"code", "msg", "data"} as Base64 AES text under the
// reply key pair; an unknown path gets HTTP 404.
//
// Faults: one per path (setFault replaces it; a count of 0 removes it). Every request is
// recorded, faulty or not; Delay, PlainJson, Truncated, Huge and Trickle do the request's work
// (the last three then spoil its reply: half of the body and a closed connection, a msg of
// 20 MB, or the whole reply one byte at a time, its length announced), the other kinds replace
// its work, so the state does not change (HugeStream: 20 MB of filler with no length; Redirect:
// a 307 elsewhere). Note for Close: QNetworkAccessManager
// silently repeats an idempotent request (GET) up to twice when its connection closes before
// a reply, so a GET fails only when the fault covers three attempts in a row (a POST fails at
// once).
class ServiceSimulator : public QObject
{
  Q_OBJECT

public:
  struct Fault
  {
    enum Kind {
      Delay,
      Hang,
      Close,
      Status,
      PlainJson,
      Garbage,
      Code401,
      CodeMinus1,
      Refusal,
      Body,
      Truncated,
      Huge,
      HugeStream,
      Trickle,
      Redirect
    };
    Kind kind = Delay;
    int status = 0;  // Status: the HTTP status to answer with (body: a plain error envelope)
    int delayMs = 0; // Delay: answer normally after this many ms; Trickle: the pause between two bytes (200 ms when 0)
    int count = -1;  // how many requests it applies to; -1 = until cleared
    // The Content-Type of the faulty reply when not empty ("application/json" makes a
    // PlainJson envelope arrive as a JSON object rather than as text).
    QByteArray contentType;
    // Refusal: the envelope's msg (code 1), as the service words a refusal. Body: the whole
    // reply body, sent as it is (text/plain), such as an envelope in the clear. Redirect: the
    // Location, an absolute address (status 307 unless status says otherwise).
    QString msg;
    // Huge: the envelope's msg padded to this many bytes (the reply's data as usual), the
    // length announced. HugeStream: this many bytes of filler after a head with no length,
    // the end of the body being the end of the connection.
    qsizetype hugeBytes = 20 * 1024 * 1024;
  };
  struct Request
  {
    QString method;
    QString path;
    QString query;
    QMap<QString, QString> headers; // names lower-case
    QByteArray body;
  };

  // Envelope codes of refused requests (401 and -1 are the service's own meanings).
  static constexpr int malformedCode = 400; // the request is not what the service reads
  static constexpr int refusedCode = 1;     // well-formed, but refused (wrong password, device limit, ...)

  explicit ServiceSimulator(QObject *parent = nullptr);
  ~ServiceSimulator() override;

  bool start(quint16 port, const QString &tlsDir); // listens on 127.0.0.1; false + qWarning on failure
  quint16 port() const;
  QString baseUrl() const; // "https://127.0.0.1:<port>"
  // The payment pages for a browser, in plain HTTP on a port of their own (a browser does not
  // trust the simulator's CA): "http://127.0.0.1:<port>". Only /pay/... is served there.
  QString pagesUrl() const;
  QString caPath() const; // <tlsDir>/ca.pem
  QString tlsDir() const;

  void setFault(const QString &path, Fault fault); // path as requested, e.g. "/app/config"
  void clearFaults();
  void setDomains(const QStringList &domains); // `domains` of "/app/config"; default: {baseUrl()}

  QList<Request> requests() const; // every request received, in order (including /app/config)
  void clearRequests();
  QList<Json> reports() const; // log reports received, with logContent decoded (gunzip) into text
  int requestCount(const QString &path) const;

  // State beyond the defaults.
  void setMaxClient(int maxClient); // devices per account; 3 by default
  // A named account; level 0-3, expireTime in ms since the epoch. Replaces one of that name.
  void addAccount(const QString &username, const QString &password, int level, qint64 expireTime);
  // Another device (machine identifier uuid, system osType) signs in to the named account, as if
  // from elsewhere. Returns the device's eid; 0 when there is no such account.
  qint64 signInElsewhere(const QString &username, const QString &uuid, const QString &osType);
  // What "/v1/android/version" answers; no update by default. While there is one, the feed of
  // "/appcast" also lists it as release 9.9.0 with updateContent as its notes.
  void setUpdate(bool hasNewVersion, bool isForce, const QString &updateContent);
  // The package of release 9.9.0 in the feed, and what is wrong with it: signed and whole (the
  // default), its bytes changed after signing, a length in the feed one byte off, no signature,
  // an http address, or a length far over any cap. A slow one: setFault on its path.
  enum class UpdatePackage { signedPackage, tampered, wrongLength, unsigned_, httpLink, huge };
  void setUpdatePackage(UpdatePackage package);
  // Where the feed's release 9.9.0 for that system is served.
  static QString releasePackagePath(const QString &os);
  // Serves bytes at "/packages/<name>" (an update package), as they are; the faults of setFault
  // apply to that path as to any other.
  void setPackage(const QString &name, const QByteArray &bytes);
  // What "/v2/vpn/group/list" lists from now on; nothing: a reply whose list is null.
  // resetGroups() goes back to the catalogue's groups.
  void setGroups(std::optional<QList<SimGroup>> groups);
  void resetGroups();
  // Switches for the stand-in core, sent from now on as the "stand_in" object of every line
  // configuration ("stdout", "exit_after_ms", ...; see tools/stand-in-core); nothing: none.
  void setCoreSwitches(std::optional<Json> switches);
  // The configuration every line sends from now on, in place of the catalogue's (the switches
  // above are still added); nothing: the catalogue's again.
  void setLineConfig(std::optional<Json> config);
  // Serves the rule sets of folder at <pagesUrl()>/rules/<file> (plain HTTP; faults by path
  // apply), and the catalogue's lines name them there. Without a folder (the default) the lines
  // name a host that never resolves, "rules.velka-sim.invalid", as a network that blocks the
  // service's rule-set host would.
  void setRuleSetFolder(const QString &folder);
  // A message created now: it becomes the first (newest) of "/app/message/list".
  void addMessage(const QString &title, const QString &content);
  // Back to the catalogue's three, dated back from the simulator's start, or from datedFrom (ms
  // since the epoch) for pictures that must read the same in every run.
  void resetMessages(std::optional<qint64> datedFrom = std::nullopt);
  // Replies as a JSON string (Content-Type "application/json", body "\"<Base64>\"") instead
  // of bare Base64 text; both forms are read by the client.
  void setJsonStringReplies(bool on);
  // A hostile service: the envelopes still decrypt and carry their code, but every value in
  // their data is spoilt, at every depth (and their msg, where it stays text or null). "/app/config" stays well, so that the
  // client gets as far as the other endpoints.
  enum class Hostility {
    None,
    WrongKinds,  // texts become numbers, numbers texts, booleans numbers; containers stay
    Nulls,       // every value null, and a null element at the end of every list
    HugeStrings, // every text 16 KB of short lines
    DeepNesting, // every value inside 40 levels of lists
  };
  void setHostility(Hostility hostility);
  static std::optional<Hostility> hostilityFromName(const QString &name); // "wrong-kinds", "nulls", "huge-strings", "deep-nesting", "none"

  // The AES key pairs of reply envelopes and of line configurations; by default those of this
  // build's settings, which the client is built with too.
  void setKeyPairs(const SimCipher::KeyPair &reply, const SimCipher::KeyPair &config);

Q_SIGNALS:
  void requestReceived(const QString &path);

private:
  struct PendingReply;

  void onRequest(const QHttpServerRequest &request, QHttpServerResponder &&responder);
  void answerAdmin(const Request &request, QHttpServerResponder &&responder);
  void send(QHttpServerResponder &&responder, const SimReply &reply, int delayMs);
  void flushPending(quint64 id);

  std::unique_ptr<ServiceState> _state;
  SimHttpServer *_server = nullptr;
  SimHttpServer *_pages = nullptr;
  quint16 _pagesPort = 0;
  std::map<quint64, std::unique_ptr<PendingReply>> _pending; // delayed replies
  quint64 _nextPendingId = 1;
  QMap<QString, Fault> _faults;
  QList<Request> _requests;
  bool _jsonStringReplies = false;
  Hostility _hostility = Hostility::None;
  SimCipher::KeyPair _replyPair = SimCipher::replyPair();
  quint16 _port = 0;
  QString _tlsDir;
};
