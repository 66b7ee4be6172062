#include "control/updater.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "data/appcast.h"
#include "data/http_api.h"
#include "data/http_transport.h"
#include "data/service_api.h"
#include "model/update_resp.h"
#include "state/profile.h"
#include "text/web_address.h"
#include "velka_build_config.h"
#include "json/record_io.h"

Q_LOGGING_CATEGORY(lcUpdate, "velka.update", QtInfoMsg)

Updater::Updater(HttpApi &api, const Profile &profile, QObject *parent)
    : QObject(parent), _api(api), _profile(profile),
      _transport(std::make_unique<HttpTransport>(
          HttpTransport::Options{.maxRepeats = 1, .repeatDelays = {std::chrono::milliseconds(1000)}, .logRequests = true}))
{}

Updater::~Updater() = default;

QCoro::Task<std::optional<UpdateResp>> Updater::askService()
{
  try {
    co_return co_await ServiceApi::update(_api, _profile.record().account.userDevice);
  } catch (const std::exception &e) {
    qCInfo(lcUpdate) << "update check failed:" << e.what();
    co_return std::nullopt;
  }
}

QUrl Updater::serviceFeed() const
{
  return ServiceApi::appcast(_profile.record().service.baseApiUrl, _profile.record().account.userDevice.osType.value_or(QString()));
}

QCoro::Task<Updater::FeedResult> Updater::readFeed()
{
  QPointer<Updater> self(this);
  const QUrl feed = _feed;
  if (feed.isEmpty() || !feed.isValid()) {
    qCWarning(lcUpdate) << "no update feed is set; nothing to check";
    co_return FeedResult{};
  }
  qCInfo(lcUpdate).noquote() << "reading the update feed" << feed.toString();
  HttpRequest request;
  request.url = feed;
  request.headers = {{"Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8"}};
  // A feed lists every release with its notes: a larger cap and a longer deadline than a
  // service reply, still bounded.
  request.maxReplyBytes = 16 * 1024 * 1024;
  request.timeouts.total = std::chrono::seconds(60);
  HttpReply reply;
  try {
    reply = co_await _transport->send(std::move(request));
  } catch (const std::exception &e) {
    qCWarning(lcUpdate).noquote() << "the update feed could not be read:" << e.what();
    co_return FeedResult{};
  }
  if (!self) co_return FeedResult{};

  const Appcast::Result parsed = Appcast::parse(reply.body);
  if (!parsed.error.isEmpty()) {
    qCWarning(lcUpdate).noquote() << "the update feed is malformed:" << parsed.error;
    co_return FeedResult{};
  }
  const QString os = _profile.record().account.userDevice.osType.value_or(QString());
  const std::optional<Appcast::Item> release =
      Appcast::newest(parsed.items, os, QString::fromLatin1(BuildConfig::version), QString::fromLatin1(BuildConfig::buildNumber));
  if (!release) {
    qCInfo(lcUpdate) << "the feed lists nothing newer than" << BuildConfig::version << "for" << os;
    co_return FeedResult{FeedResult::Kind::nothingNewer, {}};
  }

  const QUrl page = Appcast::downloadPage(*release, feed);
  if (page.isEmpty()) {
    // Only a web page is handed to the system: another scheme could start a program.
    const QUrl given = !release->link.isEmpty() ? release->link : release->enclosureUrl;
    qCWarning(lcUpdate).noquote() << "release" << release->version
                                  << "has no http(s) download address; refused:" << given.toString(QUrl::RemoveUserInfo);
    co_return FeedResult{};
  }
  qCInfo(lcUpdate).noquote() << "newer release" << (release->shortVersion.isEmpty() ? release->version : release->shortVersion) << "at"
                             << page.toString(QUrl::RemoveUserInfo);
  QString notes = Appcast::plainText(release->description);
  if (notes.isEmpty() && WebAddress::isWeb(release->releaseNotesLink)) {
    notes = release->releaseNotesLink.toString();
  }
  UpdateDownload::Package package{feed.resolved(release->enclosureUrl), release->enclosureLength, release->edSignature};
  if (release->enclosureUrl.isEmpty()) package.url = QUrl();
  co_return FeedResult{FeedResult::Kind::release, Release{release->title, notes, page, package}};
}

QString Updater::downloadFolder() const
{
  if (!_downloadFolder.isEmpty()) return _downloadFolder;
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

QCoro::Task<UpdateDownload::Result> Updater::fetchPackage(Release release)
{
  if (_download) co_return UpdateDownload::Result{UpdateDownload::Failure::cancelled, QString(), QStringLiteral("a download is under way")};
  QPointer<Updater> self(this);
  auto *download = new UpdateDownload(std::chrono::minutes(30), this);
  _download = download;
  connect(download, &UpdateDownload::progressed, this, &Updater::fetchProgressed);
  const UpdateDownload::Result result = co_await download->fetch(release.package, downloadFolder());
  if (self) {
    _download = nullptr;
    download->deleteLater();
  }
  co_return result;
}

void Updater::cancelFetch()
{
  if (_download) _download->cancel();
}
