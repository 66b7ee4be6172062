#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// Whether a caller on the bus may run the tunnel. On the system bus polkit decides, for the
// action "net.velka.tunnel.connect" (the package's policy lets active local sessions connect, as
// NetworkManager's network control does); on a session bus (a development run, the tests) only
// the user the service runs as may.
class CallerCheck : public QObject
{
  Q_OBJECT
public:
  enum class Mode { polkit, sameUser };

  CallerCheck(QDBusConnection bus, Mode mode, QObject *parent = nullptr);

  // done(allowed, why) once the answer is in; why says what refused the caller.
  void check(const QString &sender, std::function<void(bool allowed, QString why)> done);

private:
  void _askPolkit(const QString &sender, std::function<void(bool, QString)> done);

  QDBusConnection _bus;
  Mode _mode;
};
