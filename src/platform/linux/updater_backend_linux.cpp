#include "platform/updater_backend.h"

#include <QLoggingCategory>

// No self-updater ships with this build: the check is logged, and the user updates through
// the packages of the system (or the installer from the web site).
void UpdaterBackend::check(const QUrl &feed)
{
  qInfo() << "no self-updater on this system; feed:" << feed.toString();
}
