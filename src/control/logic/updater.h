#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

// The application-update facility: it reads the appcast feed (util/appcast.h) with the
// client's own HTTPS transport and, when the feed lists a release for this system that is
// newer than this client, shows its notes and offers its download page in the browser. It
// never downloads or runs an installer itself: installing stays with the user.
namespace Updater {
void setFeed(const QUrl &feed);
QUrl feed();
// Checks the feed now; returns at once. A feed that cannot be read or is malformed is logged
// (velka.update) and shows nothing; with nothing newer the user gets the "latest" toast.
void checkForUpdates();
// The same check, to await; it never throws.
QCoro::Task<> check();
} // namespace Updater
