#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

// The simulator's TLS identity: a CA of its own and a server certificate it signed for
// 127.0.0.1 and localhost, made afresh at every start with the openssl command line (Qt can
// load certificates but not make them). Clients trust the CA through ca.pem; the CA's key is
// deleted once the server certificate is signed, so nothing else can be issued under it.
class TlsMaterial
{
public:
  static QString caPath(const QString &dir);          // <dir>/ca.pem
  static QString certificatePath(const QString &dir); // <dir>/server.pem
  static QString keyPath(const QString &dir);         // <dir>/server-key.pem

  // Makes the files in dir (created if missing) and returns the server side configuration;
  // on failure sets error and returns nothing.
  static std::optional<QSslConfiguration> create(const QString &dir, QString *error);
};
