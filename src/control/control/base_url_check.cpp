#include "control/base_url_check.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/base_url_policy.h"
#include "common/detached_task.h"
#include "common/log_text.h"
#include "common/precise_sleep.h"
#include "common/transport_error.h"
#include "data/service_api.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcDomain, "velka.domain", QtInfoMsg)

namespace {

constexpr int kBatchSize = 3;
constexpr qint64 kSuccessCacheMs = 300 * 1000;

struct Batch
{
  std::optional<std::pair<QString, ConfigData>> result;
  int outstanding = 0;
  bool decided = false;
  QPromise<void> promise;
};

// A probe: GET <baseUrl>/app/config with only "Cache-Control", plain JSON back. It succeeds
// only with status 200, a JSON object whose code is 0 and whose data is a readable
// configuration with a non-empty list of base URLs. Every other outcome is a failure.
QCoro::Task<std::optional<ConfigData>> fetchConfig(std::shared_ptr<HttpTransport> client, QString baseUrl, HttpTimeouts timeouts)
{
  try {
    HttpRequest request;
    request.url = ServiceApi::configProbe(baseUrl);
    request.headers = {{"Cache-Control", "no-cache"}};
    request.timeouts = timeouts;
    if (!request.url.isValid() || request.url.scheme().isEmpty() || request.url.host().isEmpty()) co_return std::nullopt;
    const HttpReply reply = co_await client->send(request);
    if (reply.status != 200) co_return std::nullopt;
    const Json json = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size(), nullptr, false);
    if (!json.is_object()) co_return std::nullopt;
    const auto code = json.find("code");
    if (code == json.end() || !code->is_number() || *code != 0) co_return std::nullopt;
    const auto data = json.find("data");
    if (data == json.end() || !data->is_object()) co_return std::nullopt;
    ConfigData config = ConfigData::fromJson(*data);
    // An address the client would not send a request to is no candidate, whoever lists it.
    const QStringList listed = config.domains;
    config.domains.clear();
    for (const QString &domain : listed) {
      if (BaseUrlPolicy::allows(domain))
        config.domains << domain;
      else
        qCWarning(lcDomain).noquote() << "the service lists a base URL that is not https, left out:" << LogText::bounded(domain);
    }
    if (config.domains.isEmpty()) co_return std::nullopt;
    co_return config;
  } catch (const std::exception &e) {
    qCDebug(lcDomain) << "probe of" << baseUrl << "failed:" << e.what();
    co_return std::nullopt;
  }
}

// One probe of a batch; the first success decides the batch, later outcomes are ignored.
QCoro::Task<> probeInto(std::shared_ptr<Batch> batch, std::shared_ptr<HttpTransport> client, QString baseUrl, HttpTimeouts timeouts)
{
  auto config = co_await fetchConfig(client, baseUrl, timeouts);
  if (batch->decided) co_return;
  if (config) {
    batch->decided = true;
    batch->result = std::make_pair(baseUrl, std::move(*config));
    batch->promise.finish();
  } else if (--batch->outstanding == 0) {
    batch->decided = true;
    batch->promise.finish();
  }
}

} // namespace

BaseUrlCheck::BaseUrlCheck(ProfileSection<ServiceSetup> service, InitializeLogics initializeLogics, const Timing &timing, QObject *parent)
    : QObject(parent), _service(service), _initializeLogicsHook(std::move(initializeLogics)), _timing(timing),
      _probeClient(std::make_shared<HttpTransport>(HttpTransport::Options{}))
{}

void BaseUrlCheck::startLoading()
{
  _syncBackupDomainWithActiveDomain();
  checkDomain(false);
}

BaseUrlCheck::~BaseUrlCheck()
{
  if (_retryTimer) _retryTimer->stop();
}

qint64 BaseUrlCheck::_now() const
{
  return _timing.nowMs ? _timing.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

int BaseUrlCheck::_scaled(int ms) const
{
  return std::max(1, int(ms * _timing.scale));
}

QFuture<void> BaseUrlCheck::checkDomain(bool force)
{
  if (_pendingCheck) return *_pendingCheck;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  _pendingCheck = promise->future();
  const QFuture<void> future = *_pendingCheck;
  runDetached(lcDomain, "the base-URL check", _runAndFinish(force, promise));
  return future;
}

QCoro::Task<bool> BaseUrlCheck::checkDomainAnswered()
{
  QPointer<BaseUrlCheck> self(this);
  co_await checkDomain(true);
  co_return self && !self->_allDomainsFailed;
}

QCoro::Task<> BaseUrlCheck::_runAndFinish(bool force, std::shared_ptr<QPromise<void>> promise)
{
  QPointer<BaseUrlCheck> self(this);
  try {
    co_await _runDomainCheck(force);
  } catch (const std::exception &e) {
    qCWarning(lcDomain) << "base-URL check failed:" << e.what();
  }
  if (self) self->_pendingCheck.reset();
  promise->finish();
}

void BaseUrlCheck::clearDomainCache()
{
  _lastSuccessDomain.reset();
  _lastSuccessTime.reset();
}

QCoro::Task<> BaseUrlCheck::_runDomainCheck(bool force)
{
  QPointer<BaseUrlCheck> self(this);
  if (force) {
    clearDomainCache();
  } else if (_lastSuccessDomain && _lastSuccessTime && _now() - *_lastSuccessTime < kSuccessCacheMs &&
             *_lastSuccessDomain == _service->baseApiUrl) {
    co_return;
  }

  // Addresses kept from before the client took only https (or typed into a profile) are
  // passed over: a request to them would not be sent.
  const auto usable = [](const QString &url) {
    if (url.isEmpty()) return QString();
    if (BaseUrlPolicy::allows(url)) return url;
    qCWarning(lcDomain).noquote() << "passing over a base URL that is not https:" << LogText::bounded(url);
    return QString();
  };
  const QString current = usable(_service->baseApiUrl);
  const QString backup = usable(_service->backupDomain);
  if (!current.isEmpty()) {
    if (auto config = co_await _probeDomain(current)) {
      if (self) co_await _commitDomain(current, std::move(*config));
      co_return;
    }
  }
  if (!self) co_return;
  if (!backup.isEmpty() && backup != current) {
    if (auto config = co_await _probeDomain(backup)) {
      if (self) co_await _commitDomain(backup, std::move(*config));
      co_return;
    }
  }
  if (!self) co_return;

  const QStringList tried{current, backup};
  QStringList candidates;
  for (const QString &url : _service->baseApiUrlList + _timing.builtInBaseUrls) {
    if (!url.isEmpty() && !tried.contains(url) && !candidates.contains(url) && !usable(url).isEmpty()) candidates << url;
  }
  if (auto found = co_await _scanDomains(candidates)) {
    if (self) co_await _commitDomain(found->first, std::move(found->second));
    co_return;
  }
  if (!self) co_return;

  co_await preciseSleep(std::chrono::milliseconds(_scaled(500)));
  if (!self) co_return;

  QStringList second;
  for (const QString &url : tried) {
    if (!url.isEmpty()) second << url;
  }
  second += candidates;
  if (auto found = co_await _scanDomains(second)) {
    if (self) co_await _commitDomain(found->first, std::move(found->second));
    co_return;
  }
  if (self) _onAllDomainsFailed();
}

QCoro::Task<std::optional<ConfigData>> BaseUrlCheck::_probeDomain(const QString &baseUrl)
{
  qCDebug(lcDomain) << "probing" << baseUrl;
  return fetchConfig(_probeClient, baseUrl, _timing.probeTimeouts);
}

QCoro::Task<BaseUrlCheck::Found> BaseUrlCheck::_scanDomains(QStringList candidates)
{
  for (qsizetype start = 0; start < candidates.size(); start += kBatchSize) {
    QStringList batch = candidates.mid(start, kBatchSize);
    if (auto found = co_await _firstSuccessInBatch(std::move(batch))) co_return found;
  }
  co_return std::nullopt;
}

QCoro::Task<BaseUrlCheck::Found> BaseUrlCheck::_firstSuccessInBatch(QStringList batch)
{
  auto state = std::make_shared<Batch>();
  state->outstanding = int(batch.size());
  state->promise.start();
  const QFuture<void> decided = state->promise.future();
  for (const QString &url : batch) {
    qCDebug(lcDomain) << "probing" << url;
    runDetached(lcDomain, "a base-URL probe", probeInto(state, _probeClient, url, _timing.probeTimeouts));
  }
  co_await decided;
  co_return state->result;
}

QCoro::Task<> BaseUrlCheck::_commitDomain(QString baseUrl, ConfigData config)
{
  qCInfo(lcDomain) << "API base URL in use:" << baseUrl;
  ServiceSetup &data = _service.edit();
  data.baseApiUrlList = config.domains;
  data.configData = config;
  data.baseApiUrl = baseUrl;
  data.h5Domain = config.openAdAddress;
  _syncBackupDomainWithActiveDomain();
  _service.save();
  _updateSuccessCache(baseUrl);
  _failedCheckCount = 0;
  if (_retryTimer) {
    _retryTimer->stop();
    _retryTimer->deleteLater();
    _retryTimer = nullptr;
  }
  _retryDelaySeconds.reset();
  if (_allDomainsFailed) {
    _allDomainsFailed = false;
    Q_EMIT changed();
  }
  co_await _initializeLogics();
}

void BaseUrlCheck::_updateSuccessCache(const QString &baseUrl)
{
  _lastSuccessDomain = baseUrl;
  _lastSuccessTime = _now();
}

QCoro::Task<> BaseUrlCheck::_initializeLogics()
{
  if (_initializeLogicsHook) co_await _initializeLogicsHook();
}

void BaseUrlCheck::_onAllDomainsFailed()
{
  qCWarning(lcDomain) << "no API base URL answers";
  if (!_allDomainsFailed) {
    _allDomainsFailed = true;
    Q_EMIT changed();
  }
  const int delaySeconds = 15 * (1 << std::min(_failedCheckCount, 4));
  ++_failedCheckCount;
  if (_retryTimer) {
    _retryTimer->stop();
    _retryTimer->deleteLater();
  }
  _retryTimer = new QTimer(this);
  _retryTimer->setSingleShot(true);
  _retryTimer->setTimerType(Qt::PreciseTimer);
  connect(_retryTimer, &QTimer::timeout, this, [this] { checkDomain(true); });
  _retryDelaySeconds = delaySeconds;
  _retryTimer->start(_scaled(delaySeconds * 1000));
  Q_EMIT retryScheduled(delaySeconds);
}

QString BaseUrlCheck::_normalizeBackupDomain(const QString &value) const
{
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty() || trimmed == _service->baseApiUrl) return {};
  return trimmed;
}

bool BaseUrlCheck::setBackUpDomain(const QString &value)
{
  const QString normalized = _normalizeBackupDomain(value);
  if (!normalized.isEmpty() && !BaseUrlPolicy::allows(normalized)) {
    qCInfo(lcDomain).noquote() << "backup address refused, not https:" << LogText::bounded(normalized);
    return false;
  }
  const bool manual = !normalized.isEmpty();
  const QString shown = manual ? normalized : QString();
  ServiceSetup &data = _service.edit();
  if (_backUpDomain == shown && _isManualBackupDomain == manual && data.backupDomain == normalized && data.isManualBackupDomain == manual)
    return true;
  _backUpDomain = shown;
  _isManualBackupDomain = manual;
  Q_EMIT changed();
  data.backupDomain = normalized;
  data.isManualBackupDomain = manual;
  _service.save();
  return true;
}

void BaseUrlCheck::_syncBackupDomainWithActiveDomain()
{
  ServiceSetup &data = _service.edit();
  const QString normalized = _normalizeBackupDomain(data.backupDomain);
  bool manual = data.isManualBackupDomain;
  if (!manual && !normalized.isEmpty()) data.isManualBackupDomain = manual = true;
  if (normalized.isEmpty()) data.isManualBackupDomain = manual = false;
  const QString shown = manual ? normalized : QString();
  const bool visible = !(_backUpDomain == shown && _isManualBackupDomain == manual) || data.backupDomain != normalized;
  _backUpDomain = shown;
  _isManualBackupDomain = manual;
  data.backupDomain = normalized;
  if (visible) Q_EMIT changed();
}

const ConfigData &BaseUrlCheck::configData() const
{
  return _service->configData;
}

QString BaseUrlCheck::h5Domain() const
{
  return _service->h5Domain;
}
