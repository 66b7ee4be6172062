#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "data/http_transport.h"
#include "model/config_data.h"
#include "state/profile.h"
#include "velka_build_config.h"

// Finds an API base URL that answers, makes it the one in use, takes the service's list of
// base URLs and its configuration from that answer, then lets the other controllers load.
// Also keeps the backup address the user can enter in the settings. Its probes go through a
// transport of its own: a probe asks for no session and reads no envelope.
class BaseUrlCheck : public QObject
{
  Q_OBJECT
public:
  struct Timing
  {
    double scale = 1.0; // tests run the pauses and the back-off on a shorter clock
    // A probe fails fast: 2 s a phase, 5 s in all, so one candidate that trickles its reply
    // cannot hold its batch (and every request waiting on the check) for longer.
    HttpTimeouts probeTimeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
                               std::chrono::milliseconds(5000)};
    std::function<qint64()> nowMs; // wall clock in ms; the system clock when empty
    // The addresses built into the client: candidates of every check after the stored list,
    // whatever list the service stored, so that one lapsed or taken domain cannot keep the
    // client for good.
    QStringList builtInBaseUrls = BuildConfig::apiBaseUrls();
  };

  // Runs after every successful check: loads what depends on the service (the user first,
  // then the groups, the prices and the messages). The owner wires it; it may be empty.
  using InitializeLogics = std::function<QCoro::Task<>()>;

  // The addresses and the backup are kept in global's record. Nothing is probed until
  // startLoading().
  BaseUrlCheck(ProfileSection<ServiceSetup> service, InitializeLogics initializeLogics, const Timing &timing, QObject *parent = nullptr);
  ~BaseUrlCheck() override; // cancels the retry timer

  // Takes the active address as the backup when none was entered, then runs the first check.
  void startLoading();

  // Runs one check, or joins the one running (whose force then applies).
  QFuture<void> checkDomain(bool force = false);
  // A forced check (joining one that runs); yields whether an address answered.
  QCoro::Task<bool> checkDomainAnswered();
  void clearDomainCache();

  QString backUpDomain() const { return _backUpDomain; }
  // The trimmed text the user confirmed in the settings; tried at the next check. An address
  // that is not https:// (plain http only to a loopback address) is refused: false, nothing
  // changes.
  bool setBackUpDomain(const QString &value);
  bool isManualBackupDomain() const { return _isManualBackupDomain; }
  bool allDomainsFailed() const { return _allDomainsFailed; }
  // The service's configuration from the last successful check (the stored one before that).
  const ConfigData &configData() const;
  // The product web site the service named last (its "openAdAddress"): invitation links.
  QString h5Domain() const;

  int failedCheckCount() const { return _failedCheckCount; }
  // The nominal delay (seconds) of the armed retry timer, if any.
  std::optional<int> retryDelaySeconds() const { return _retryDelaySeconds; }

Q_SIGNALS:
  void changed();
  // A failed check armed the retry timer with this nominal delay.
  void retryScheduled(int delaySeconds);

private:
  using Found = std::optional<std::pair<QString, ConfigData>>;

  QCoro::Task<> _runAndFinish(bool force, std::shared_ptr<QPromise<void>> promise);
  QCoro::Task<> _runDomainCheck(bool force);
  QCoro::Task<std::optional<ConfigData>> _probeDomain(const QString &baseUrl);
  QCoro::Task<Found> _scanDomains(QStringList candidates);
  QCoro::Task<Found> _firstSuccessInBatch(QStringList batch);
  QCoro::Task<> _commitDomain(QString baseUrl, ConfigData config);
  void _updateSuccessCache(const QString &baseUrl);
  QCoro::Task<> _initializeLogics();
  void _onAllDomainsFailed();
  QString _normalizeBackupDomain(const QString &value) const;
  void _syncBackupDomainWithActiveDomain();
  qint64 _now() const;
  int _scaled(int ms) const;

  ProfileSection<ServiceSetup> _service;
  InitializeLogics _initializeLogicsHook;
  Timing _timing;
  std::shared_ptr<HttpTransport> _probeClient;

  QString _backUpDomain;
  bool _isManualBackupDomain = false;
  bool _allDomainsFailed = false;
  int _failedCheckCount = 0;
  QTimer *_retryTimer = nullptr;
  std::optional<int> _retryDelaySeconds;
  std::optional<QFuture<void>> _pendingCheck;
  std::optional<QString> _lastSuccessDomain;
  std::optional<qint64> _lastSuccessTime;
};
