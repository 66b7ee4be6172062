#pragma once

#include <QUrl>

// The application-update facility: it reads an appcast feed and downloads and installs an
// update with its own interface.
namespace Updater {
void setFeed(const QUrl &feed);
QUrl feed();
// Asks the facility to check the feed now.
void checkForUpdates();
} // namespace Updater
