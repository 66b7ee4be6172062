#pragma once

#include "state/profile.h"
#include <QObject>
#include <QString>
#include <QStringList>

// The two start-up choices of the settings page, both off until the user turns them on and both
// kept in the profile: start the client when the user logs in, and connect to the last location
// when the client starts. For the first, the platform's login entry is the truth: an entry the
// user removed or turned off by hand reads as off, and the profile follows it.
class LaunchLogic : public QObject
{
  Q_OBJECT
public:
  // What the login entry starts: program (an absolute path) with arguments.
  LaunchLogic(ProfileSection<LaunchChoices> choices, QString program, QStringList arguments, QObject *parent = nullptr);

  // Reads the login entry and keeps the stored choice in step with it.
  void startLoading();

  // Whether the login entry starts the client, as read last.
  bool startAtLogin() const { return _startAtLogin; }
  // Reads the entry again (the user may have changed it by hand since); notifies on a change.
  bool readStartAtLogin();
  // Writes or removes the entry, reads it back and stores the choice; notifies. False when the
  // entry could not be changed (the reason is logged; the switch then shows what holds).
  bool setStartAtLogin(bool on);

  bool connectAtStart() const;
  void setConnectAtStart(bool on);

Q_SIGNALS:
  void changed();

private:
  // Reads the entry into _startAtLogin and the profile; a problem is logged once.
  void _read();

  ProfileSection<LaunchChoices> _choices;
  QString _program;
  QStringList _arguments;
  bool _startAtLogin = false;
  QString _lastProblem;
};
