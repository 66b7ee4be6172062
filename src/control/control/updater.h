#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

#include "data/update_download.h"
#include "model/update_resp.h"

class Profile;
class HttpApi;
class HttpTransport;

// The application-update facility: it asks the service whether this version is the latest and
// reads the appcast feed (data/appcast.h) with the client's own HTTPS transport for the newest
// release for this system. It shows nothing itself: the page that asked shows the answers. It
// never downloads or runs an installer: installing stays with the user.
class Updater : public QObject
{
  Q_OBJECT
public:
  // The newest release of the feed that is newer than this client.
  struct Release
  {
    QString title;                   // may be empty
    QString notes;                   // plain text: the description, else the notes' web address
    QUrl page;                       // its download page (http or https)
    UpdateDownload::Package package; // the enclosure: its address (resolved against the feed's), length and signature
  };
  struct FeedResult
  {
    // unreadable: no feed, a failed download, a malformed feed or a release without a web
    // address (each logged in velka.update).
    enum class Kind { unreadable, nothingNewer, release } kind = Kind::unreadable;
    Release release;
  };

  // api asks the service whether a newer version exists; profile gives this device's
  // description (the feed lists releases per system) and the service address in use.
  Updater(HttpApi &api, const Profile &profile, QObject *parent = nullptr);
  ~Updater() override;

  // The service's answer for this version; nothing when the request failed (logged).
  QCoro::Task<std::optional<UpdateResp>> askService();
  // The feed that the service's answer leads to: under the base address in use, for this system.
  QUrl serviceFeed() const;

  void setFeed(const QUrl &feed) { _feed = feed; }
  QUrl feed() const { return _feed; }
  // Reads feed(); it never throws.
  QCoro::Task<FeedResult> readFeed();

  // Downloads the release's package into the download folder and checks it (UpdateDownload);
  // one at a time: a second call while one runs fails as cancelled. It never throws.
  QCoro::Task<UpdateDownload::Result> fetchPackage(Release release);
  // Ends the download under way, if any.
  void cancelFetch();
  bool isFetching() const { return _download != nullptr; }
  // Where packages are downloaded: the cache's "updates" folder unless set.
  void setDownloadFolder(const QString &folder) { _downloadFolder = folder; }
  QString downloadFolder() const;

Q_SIGNALS:
  // The package download's bytes so far, of total.
  void fetchProgressed(qint64 received, qint64 total);

private:
  HttpApi &_api;
  const Profile &_profile;
  QUrl _feed;
  QString _downloadFolder;
  UpdateDownload *_download = nullptr; // the one under way
  // Its own transport (the feed is no service envelope), with the same trust as every other
  // request of the client: the system's CAs, the extra ones of --ca-file, verification on.
  std::unique_ptr<HttpTransport> _transport;
};
