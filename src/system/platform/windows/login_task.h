#pragma once

#include <QString>
#include <QStringList>

#include "platform/login_start.h"

// The Task Scheduler's task that starts the client at the user's logon (Windows), as XML: the
// definition the client registers, and what it reads back from the one the scheduler keeps.
namespace LoginTask {

// The task for the user with this SID: at the user's logon, in the user's session, with the
// highest rights the user has, running program (a native path) with arguments.
QString definition(const QString &sid, const QString &program, const QStringList &arguments);
// Whether the stored task runs (its settings' Enabled; true when absent) and the command of its
// first action, "\"program\" arguments"; a problem when the XML cannot be read or runs nothing.
LoginStart::Entry read(const QString &xml);

} // namespace LoginTask
