#include "logic/updater.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <chrono>
#include <memory>

#include "common/detached_task.h"
#include "util/global.h"
#include "common/nav_key.h"
#include "common/ui_host.h"
#include "data/http_transport.h"
#include "l10n/s.h"
#include "util/appcast.h"
#include "util/my_util.h"
#include "velka_build_config.h"

Q_LOGGING_CATEGORY(lcUpdate, "velka.update", QtInfoMsg)

namespace {

QUrl &storedFeed()
{
  static QUrl url;
  return url;
}

std::unique_ptr<HttpTransport> g_transport;

// Its own transport (the feed is no service envelope), with the same trust as every other
// request of the client: the system's CAs, the extra ones of --ca-file, verification on.
HttpTransport &transport()
{
  if (!g_transport) {
    g_transport = std::make_unique<HttpTransport>(
        HttpTransport::Options{.maxRepeats = 1, .repeatDelays = {std::chrono::milliseconds(1000)}, .logRequests = true});
    qAddPostRoutine([] { g_transport.reset(); }); // the network manager goes before the application object
  }
  return *g_transport;
}

QCoro::Task<> checkFeed()
{
  const QUrl feed = storedFeed();
  if (feed.isEmpty() || !feed.isValid()) {
    qCWarning(lcUpdate) << "no update feed is set; nothing to check";
    co_return;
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
    reply = co_await transport().send(std::move(request));
  } catch (const std::exception &e) {
    qCWarning(lcUpdate).noquote() << "the update feed could not be read:" << e.what();
    co_return;
  }

  const Appcast::Result parsed = Appcast::parse(reply.body);
  if (!parsed.error.isEmpty()) {
    qCWarning(lcUpdate).noquote() << "the update feed is malformed:" << parsed.error;
    co_return;
  }
  const QString os = Global::data().userDevice.osType.value_or(QString());
  const std::optional<Appcast::Item> release =
      Appcast::newest(parsed.items, os, QString::fromLatin1(BuildConfig::version), QString::fromLatin1(BuildConfig::buildNumber));
  UiHost *host = NavKey::ui();
  if (!host) {
    qCInfo(lcUpdate) << "no screen to show the update check on";
    co_return;
  }
  const S &s = S::current();
  if (!release) {
    qCInfo(lcUpdate) << "the feed lists nothing newer than" << BuildConfig::version << "for" << os;
    host->toast(s.latest());
    co_return;
  }

  const QUrl page = Appcast::downloadPage(*release, feed);
  if (page.isEmpty()) {
    // Only a web page is handed to the system: another scheme could start a program.
    const QUrl given = !release->link.isEmpty() ? release->link : release->enclosureUrl;
    qCWarning(lcUpdate).noquote() << "release" << release->version
                                  << "has no http(s) download address; refused:" << given.toString(QUrl::RemoveUserInfo);
    co_return;
  }
  qCInfo(lcUpdate).noquote() << "newer release" << (release->shortVersion.isEmpty() ? release->version : release->shortVersion) << "at"
                             << page.toString(QUrl::RemoveUserInfo);
  QString notes = Appcast::plainText(release->description);
  if (notes.isEmpty() && MyUtil::isWebAddress(release->releaseNotesLink)) {
    notes = release->releaseNotesLink.toString();
  }
  UiHost::Alert dialog{release->title.isEmpty() ? s.newVersionTips() : release->title, notes, s.updateNow(), s.cancel(), true};
  const bool ok = co_await host->alert(std::move(dialog));
  if (!ok) co_return;
  if (UiHost *h = NavKey::ui()) h->openUrl(page);
}

} // namespace

void Updater::setFeed(const QUrl &feed)
{
  storedFeed() = feed;
}

QUrl Updater::feed()
{
  return storedFeed();
}

void Updater::checkForUpdates()
{
  runDetached(lcUpdate, "the update check", check());
}

QCoro::Task<> Updater::check()
{
  try {
    co_await checkFeed();
  } catch (const std::exception &e) {
    qCWarning(lcUpdate) << "the update check failed:" << e.what();
  }
}
