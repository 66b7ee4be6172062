#pragma once

#include <QString>
#include <QStringList>

#include "platform/login_start.h"

// The Task Scheduler's task that earlier versions registered to start the client, elevated, at
// the user's logon (Windows): what the client reads back from the one the scheduler keeps, until
// the switch replaces it with the Run entry.
namespace LoginTask {

// Whether the stored task runs (its settings' Enabled; true when absent) and the command of its
// first action, "\"program\" arguments"; a problem when the XML cannot be read or runs nothing.
LoginStart::Entry read(const QString &xml);

} // namespace LoginTask
