#include "page/update_prompt.h"

#include <QPointer>

#include <chrono>

#include "common/precise_sleep.h"
#include "control/updater.h"
#include "l10n/texts.h"
#include "ui/kit/ui_host.h"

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

  const Updater::FeedResult feed = co_await updater.readFeed();
  if (!alive) co_return;
  switch (feed.kind) {
  case Updater::FeedResult::Kind::unreadable:
    co_return;
  case Updater::FeedResult::Kind::nothingNewer:
    ui.toast(s.latest());
    co_return;
  case Updater::FeedResult::Kind::release:
    break;
  }
  const Updater::Release &release = feed.release;
  UiHost::Alert notes{release.title.isEmpty() ? s.newVersionTips() : release.title, release.notes, s.updateNow(), s.cancel(), true};
  const bool download = co_await ui.alert(std::move(notes));
  if (!download || !alive) co_return;
  ui.openUrl(release.page);
}

} // namespace UpdatePrompt
