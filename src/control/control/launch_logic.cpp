/*
 * Keeps the start-at-login choice in step with the platform's login entry and stores the
 * connect-at-start choice in the profile. Loading, asking again and switching all go through one
 * read, which copies the entry's state into the member and, where it differs, into the profile. A
 * change of the entry is thus judged by what reads back afterwards.
 */
#include "control/launch_logic.h"

#include <QLoggingCategory>

#include "platform/login_start.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcLaunch, "velka.launch", QtInfoMsg)

LaunchLogic::LaunchLogic(ProfileSection<LaunchChoices> choices, QString program, QStringList arguments, QObject *parent)
    : QObject(parent), _choices(choices), _program(std::move(program)), _arguments(std::move(arguments))
{}

void LaunchLogic::startLoading()
{
  _read();
}

bool LaunchLogic::readStartAtLogin()
{
  const bool before = _startAtLogin;
  _read();
  if (before != _startAtLogin) Q_EMIT changed();
  return _startAtLogin;
}

void LaunchLogic::_read()
{
  const LoginStart::Entry entry = LoginStart::read();
  if (!entry.problem.isEmpty() && entry.problem != _lastProblem)
    qCWarning(lcLaunch).noquote() << "the login entry reads as off:" << entry.problem;
  // Stored even when empty, so a problem that lasts over several reads is logged once, but one
  // that clears and returns is logged again.
  _lastProblem = entry.problem;
  _startAtLogin = entry.enabled;
  LaunchChoices &data = _choices.edit();
  if (data.startAtLogin != entry.enabled) {
    qCInfo(lcLaunch).noquote() << (entry.enabled ? "a login entry starts the client:" : "the login entry is gone or turned off:")
                               << LoginStart::location();
    data.startAtLogin = entry.enabled;
    _choices.save();
  }
}

bool LaunchLogic::setStartAtLogin(bool on)
{
  const QString failure = on ? LoginStart::enable(_program, _arguments) : LoginStart::disable();
  if (!failure.isEmpty())
    qCWarning(lcLaunch).noquote() << (on ? "cannot start the client at login:" : "cannot stop starting the client at login:") << failure;
  else
    qCInfo(lcLaunch).noquote() << (on ? "the client starts at login:" : "the client no longer starts at login:") << LoginStart::location();
  _read();
  Q_EMIT changed();
  // Both parts must hold: turning on without a failure still gives false when the entry then reads
  // as off.
  return failure.isEmpty() && _startAtLogin == on;
}

bool LaunchLogic::connectAtStart() const
{
  return _choices->connectAtStart;
}

void LaunchLogic::setConnectAtStart(bool on)
{
  _choices.edit().connectAtStart = on;
  _choices.save();
  Q_EMIT changed();
}
