#pragma once

#include <QString>
#include <QStringList>

// Starting the client when the user logs in: an XDG autostart entry in the user's configuration
// folder (Linux), the user's Run key (Windows; Task Manager's Startup tab turns it off there).
// The entry itself is the truth: one the user removed or turned off by hand reads as off.
namespace LoginStart {

struct Entry
{
  bool enabled = false; // it exists and nothing turns it off
  QString command;      // the command it runs, as written there (empty when there is none)
  QString problem;      // why it could not be read; enabled is false then
};

// The entry as it stands now.
Entry read();
// Makes the entry start program (an absolute path) with arguments at login, replacing one of
// ours. Empty when done, else why not.
QString enable(const QString &program, const QStringList &arguments);
// Removes the entry; nothing to do when there is none. Empty when done, else why not.
QString disable();
// Where the entry lives, for the log: a file, or the task.
QString location();

} // namespace LoginStart
