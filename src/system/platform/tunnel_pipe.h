#pragma once

#include <QObject>
#include <QString>

class QLocalSocket;

// The tunnel service's pipe (core/tunnel_protocol.h speaks over it). Windows: a named pipe,
// "\\.\pipe\<name>"; the installed service's is "velka-tunnel". Linux: a local socket of that
// name in the user's runtime folder, for the tests and a development run (the installed service
// is on D-Bus there).
namespace TunnelPipe {

// The installed service's pipe.
QString serviceName();

enum class Access {
  // The installed service: the interactive users may connect; SYSTEM and the administrators
  // alone may create an instance of it.
  interactiveUsers,
  // A development run and the tests: this user alone.
  thisUser,
};

// Opens the client's end into socket. Windows: with only the rights a client needs, letting the
// server identify the user but not act as the user; and, for the installed service's pipe, only
// where the process that holds it is the one the service manager runs as the service (a pipe of
// that name that another program made is not the service). Connected, or its error, follows on
// the socket's signals; a failure found at once is returned as its reason.
QString open(QLocalSocket &socket, const QString &name);

// Whether a server holds the pipe now.
bool listening(const QString &name);

// The service's end: each client that connects comes as a connected socket (a child of the
// listener, for the caller to take).
class Listener : public QObject
{
  Q_OBJECT
public:
  explicit Listener(QObject *parent = nullptr);
  ~Listener() override;

  // Fails where the pipe is held already (another service, or a program that came first: the
  // first instance is the listener's own, or nothing).
  bool listen(const QString &name, Access access);
  QString errorString() const { return _error; }

Q_SIGNALS:
  void connected(QLocalSocket *socket);

private:
  void *_impl = nullptr;
  QString _error;
};

} // namespace TunnelPipe
