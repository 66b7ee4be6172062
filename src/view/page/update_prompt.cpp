#include "page/update_prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

#include "common/precise_sleep.h"
#include "control/updater.h"
#include "l10n/texts.h"
#include "ui/kit/ui_host.h"

namespace {

// The one line that tells what went wrong with the package; nothing for a Cancel.
std::optional<QString> failureLine(UpdateDownload::Failure failure)
{
  const Texts &s = Texts::current();
  switch (failure) {
  case UpdateDownload::Failure::none:
  case UpdateDownload::Failure::cancelled:
    return std::nullopt;
  case UpdateDownload::Failure::notHttps:
  case UpdateDownload::Failure::incomplete:
  case UpdateDownload::Failure::tooLarge:
    return s.updateRefused();
  case UpdateDownload::Failure::network:
    return s.updateDownloadFailed();
  case UpdateDownload::Failure::storage:
    return s.updateStorageFailed();
  case UpdateDownload::Failure::wrongLength:
  case UpdateDownload::Failure::badSignature:
    return s.updateNotGenuine();
  }
  return s.updateDownloadFailed();
}

// The feed's release: its notes, then its package downloaded under a progress dialog, checked,
// and handed over to be installed. What went wrong, in one line; nothing when it went through or
// the person cancelled.
QCoro::Task<std::optional<QString>> fromTheFeed(UiHost &ui, Updater &updater, bool force)
{
  QPointer<Updater> alive(&updater);
  const Texts &s = Texts::current();
  const Updater::FeedResult feed = co_await updater.readFeed();
  if (!alive) co_return std::nullopt;
  switch (feed.kind) {
  case Updater::FeedResult::Kind::unreadable:
    co_return s.updateFeedUnreadable();
  case Updater::FeedResult::Kind::nothingNewer:
    // The service said there is a newer version: "latest" would be wrong here.
    co_return s.updateNotListed();
  case Updater::FeedResult::Kind::release:
    break;
  }
  const Updater::Release release = feed.release;
  UiHost::Alert notes{release.title.isEmpty() ? s.newVersionTips() : release.title, release.notes, s.updateNow(),
                      force ? QString() : s.cancel(), !force};
  const bool download = co_await ui.alert(std::move(notes));
  if (!download || !alive) co_return std::nullopt;

  // A package the feed itself shows to be wrong is refused before any dialog of its download.
  if (const UpdateDownload::Failure refused = UpdateDownload::refusedBeforehand(release.package); refused != UpdateDownload::Failure::none)
    co_return failureLine(refused);
  std::unique_ptr<UiHost::Progress> progress = ui.progress(s.updateDownloading(), force ? QString() : s.cancel());
  progress->onCancel = [alive] {
    if (alive) alive->cancelFetch();
  };
  UiHost::Progress *shown = progress.get();
  QObject scope; // the figures reach the dialog while this step runs
  QObject::connect(&updater, &Updater::fetchProgressed, &scope, [shown](qint64 done, qint64 total) { shown->setProgress(done, total); });
  const UpdateDownload::Result result = co_await updater.fetchPackage(release);
  progress->close();
  if (!alive) co_return std::nullopt;
  if (result.failure != UpdateDownload::Failure::none) co_return failureLine(result.failure);

  // Installing is the privileged service's; without one it is the person's, from the folder.
  const QString folder = QFileInfo(result.path).absolutePath();
  UiHost::Alert byHand{s.updateReady(), s.updateInstallByHand(QDir::toNativeSeparators(result.path)), s.okGood(), QString(), !force};
  co_await ui.alert(std::move(byHand));
  ui.openFolder(folder);
  co_return std::nullopt;
}

} // namespace

namespace UpdatePrompt {

QCoro::Task<> run(UiHost &ui, Updater &updater, bool userAsked)
{
  QPointer<Updater> alive(&updater);
  if (userAsked) ui.showLoading();
  const std::optional<UpdateResp> update = co_await updater.askService();
  if (!alive) co_return;
  // The silent check showed no indicator: it must not close one that another request shows.
  if (userAsked) ui.dismissLoading();
  if (!update) co_return;
  const Texts &s = Texts::current();
  if (!update->hasNewVersion.value_or(false)) {
    if (userAsked) ui.toast(s.latest());
    co_return;
  }
  const bool force = update->isForce.value_or(false);
  UiHost::Alert offer{s.newVersionTips(), update->updateContent.value_or(QString()), s.updateNow(), force ? QString() : s.cancel(), !force};
  const bool ok = co_await ui.alert(std::move(offer));
  if (!ok || !alive) co_return;
  updater.setFeed(updater.serviceFeed());
  co_await preciseSleep(std::chrono::milliseconds(100));
  if (!alive) co_return;
  // A forced update is never left: each failure offers the next try, with no Cancel.
  while (alive) {
    const std::optional<QString> failure = co_await fromTheFeed(ui, updater, force);
    if (!alive || !failure) co_return;
    if (!force) {
      ui.toast(*failure);
      co_return;
    }
    UiHost::Alert again{s.newVersionTips(), *failure, s.updateNow(), QString(), false};
    co_await ui.alert(std::move(again));
  }
}

} // namespace UpdatePrompt
