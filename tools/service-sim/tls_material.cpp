/*
 * Runs the openssl program three times to make a CA and a server certificate, then loads the
 * results into a QSslConfiguration. create() drives it: it writes kOpensslConfig into the folder,
 * hands each step to runOpenssl() and reads the files back through readAll(). The first failure
 * ends the run with its reason in *error, which must point to a string. The path methods only
 * build names, so they can be called before or after create().
 */
#include "tls_material.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>

namespace {

// Our own openssl configuration, so that neither the system's file nor its absence matters.
const char *const kOpensslConfig = "[req]\n"
                                   "distinguished_name = dn\n"
                                   "prompt = no\n"
                                   "x509_extensions = ca_ext\n"
                                   "[dn]\n"
                                   "CN = Velka service simulator CA\n"
                                   "[ca_ext]\n"
                                   "basicConstraints = critical, CA:TRUE\n"
                                   "keyUsage = critical, keyCertSign, cRLSign\n"
                                   "subjectKeyIdentifier = hash\n"
                                   "[server_ext]\n"
                                   "basicConstraints = critical, CA:FALSE\n"
                                   "keyUsage = critical, digitalSignature, keyEncipherment\n"
                                   "extendedKeyUsage = serverAuth\n"
                                   "subjectAltName = IP:127.0.0.1, DNS:localhost\n"
                                   "subjectKeyIdentifier = hash\n"
                                   "authorityKeyIdentifier = keyid\n";

// Blocks until one openssl command ends. The arguments go over as a list without a shell, so a
// path with spaces stays whole. Messages name the subcommand: "req" for the first two steps of
// create(), "x509" for the third.
bool runOpenssl(const QString &program, const QString &dir, const QStringList &args, QString *error)
{
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program, args);
  if (!p.waitForStarted()) {
    *error = QStringLiteral("cannot start %1: %2").arg(program, p.errorString());
    return false;
  }
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    *error = QStringLiteral("openssl %1 did not finish").arg(args.value(0));
    return false;
  }
  // exitCode() has a meaning only after a normal exit, so a crash is tested first.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *error = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return false;
  }
  return true;
}

// An unreadable file gives an empty array, which create() then sees as a null certificate or key.
QByteArray readAll(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString TlsMaterial::caPath(const QString &dir)
{
  return QDir(dir).filePath(QStringLiteral("ca.pem"));
}

QString TlsMaterial::certificatePath(const QString &dir)
{
  return QDir(dir).filePath(QStringLiteral("server.pem"));
}

QString TlsMaterial::keyPath(const QString &dir)
{
  return QDir(dir).filePath(QStringLiteral("server-key.pem"));
}

std::optional<QSslConfiguration> TlsMaterial::create(const QString &dirPath, QString *error)
{
  const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (openssl.isEmpty()) {
    *error = QStringLiteral("the openssl program is not on PATH (it makes the simulator's certificates)");
    return std::nullopt;
  }
  QDir dir(dirPath);
  if (!dir.mkpath(QStringLiteral("."))) {
    *error = QStringLiteral("cannot create %1").arg(dirPath);
    return std::nullopt;
  }
  const QString config = dir.filePath(QStringLiteral("openssl-sim.cnf"));
  const QString caKey = dir.filePath(QStringLiteral("ca-key.pem"));
  const QString request = dir.filePath(QStringLiteral("server.csr"));
  // Whatever happens, the CA key and the intermediate files do not stay behind.
  struct Cleanup
  {
    QStringList files;
    ~Cleanup()
    {
      for (const QString &f : files)
        QFile::remove(f);
    }
  } cleanup{{config, caKey, request}};

  // cnf is declared after cleanup and so destroyed before it: an early return closes the file
  // before removing it.
  QFile cnf(config);
  if (!cnf.open(QIODevice::WriteOnly | QIODevice::Truncate) || cnf.write(kOpensslConfig) < 0) {
    *error = QStringLiteral("cannot write %1").arg(config);
    return std::nullopt;
  }
  // Closing flushes the text, which openssl reads next from another process.
  cnf.close();
  for (const QString &f : {caPath(dirPath), certificatePath(dirPath), keyPath(dirPath)})
    QFile::remove(f);

  // The shift clears the top bit, keeping the serial positive: a random 10 becomes
  // 0x0000000000000005. The CA's name is the same at every start, so a random serial keeps
  // certificates of different runs apart.
  const QString serial = QStringLiteral("0x%1").arg(QRandomGenerator::global()->generate64() >> 1, 16, 16, QLatin1Char('0'));
  // The order matters: the third step signs the second's request with the first's CA and key.
  // -nodes leaves the keys without a passphrase, so nothing prompts for one. -subj replaces the
  // CA's name from [dn], and the request carries no addresses: server_ext adds them at signing.
  const QList<QStringList> steps = {
      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), config, QStringLiteral("-newkey"),
       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-sha256"), QStringLiteral("-days"), QStringLiteral("3650"),
       QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), caPath(dirPath)},
      {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), config, QStringLiteral("-newkey"),
       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
       QStringLiteral("-keyout"), keyPath(dirPath), QStringLiteral("-out"), request},
      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"), caPath(dirPath),
       QStringLiteral("-CAkey"), caKey, QStringLiteral("-set_serial"), serial, QStringLiteral("-sha256"), QStringLiteral("-days"),
       QStringLiteral("825"), QStringLiteral("-extfile"), config, QStringLiteral("-extensions"), QStringLiteral("server_ext"),
       QStringLiteral("-out"), certificatePath(dirPath)},
  };
  for (const QStringList &args : steps) {
    if (!runOpenssl(openssl, dirPath, args, error)) return std::nullopt;
  }

  const QSslCertificate certificate(readAll(certificatePath(dirPath)), QSsl::Pem);
  const QSslCertificate ca(readAll(caPath(dirPath)), QSsl::Pem);
  const QSslKey key(readAll(keyPath(dirPath)), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
  // Qt reports a failed load only as a null object. The key is read as RSA, so another algorithm
  // in the steps above needs a change here too.
  if (certificate.isNull() || ca.isNull() || key.isNull()) {
    *error = QStringLiteral("cannot load the certificates made in %1").arg(dirPath);
    return std::nullopt;
  }
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  // The server certificate must come first, as the one the private key belongs to.
  configuration.setLocalCertificateChain({certificate, ca});
  configuration.setPrivateKey(key);
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
  return configuration;
}
