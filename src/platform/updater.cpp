/*
 * Keeps the update feed's address for the process and passes it to the platform backend on each
 * check.
 */
#include "platform/updater.h"

#include <QLoggingCategory>

#include "platform/updater_backend.h"

Q_LOGGING_CATEGORY(lcUpdate, "velka.update", QtInfoMsg)

namespace {
QUrl &storedFeed()
{
  // Empty until setFeed() is called.
  static QUrl url;
  return url;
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
  qCInfo(lcUpdate) << "checking for updates at" << storedFeed().toString();
  UpdaterBackend::check(storedFeed());
}
