#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

#include "data/update_signature.h"

class HttpCancel;
class HttpTransport;

// Downloads a release's package into a folder and checks it before anything may run it. The
// address must be https (a redirect stays within its origin); the feed must give the length and
// the signature, and a length within the cap; each phase has the usual idle limits and the whole
// download a deadline that fits an installer. Once it is in, its length and its Ed25519 signature
// are checked (UpdateSignature). The file is written beside its name ("<name>.part") and takes
// its name only once it passed; whatever fails or is cancelled leaves nothing behind.
class UpdateDownload : public QObject
{
  Q_OBJECT
public:
  // What the feed says of the package.
  struct Package
  {
    QUrl url;
    qint64 length = -1;   // -1: the feed gave none
    QByteArray signature; // empty: the feed gave none
  };

  enum class Failure {
    none,
    notHttps,     // the address is not https (or not an address)
    incomplete,   // the feed gives no length or no signature
    tooLarge,     // the feed's length is over the cap
    network,      // the download failed: refused, cut off, timed out, an error status
    storage,      // the file could not be written (a full disk)
    wrongLength,  // it is not the length the feed gives
    badSignature, // it is not the file the project signed
    cancelled,
  };
  struct Result
  {
    Failure failure = Failure::none;
    QString path;   // the checked package when failure is none
    QString detail; // what went wrong, for the log
  };

  // An installer fits well within this.
  static constexpr qint64 maxPackageBytes = 512LL * 1024 * 1024;

  // deadline: the whole download's (tests give a short one).
  explicit UpdateDownload(std::chrono::milliseconds deadline = std::chrono::minutes(30), QObject *parent = nullptr);
  ~UpdateDownload() override;

  // Downloads package into folder (made when missing) and checks it with publicKey.
  QCoro::Task<Result> fetch(Package package, QString folder, QByteArray publicKey = UpdateSignature::builtInKey());
  // What is wrong with the package from the feed's word alone (no https address, no length or
  // signature, over the cap); none when it may be downloaded.
  static Failure refusedBeforehand(const Package &package);
  // Ends the download under way: it fails as cancelled.
  void cancel();

  // The file name the package is stored under: the address's last part with only letters,
  // digits, '.', '-' and '_' kept (the address is the feed's, and no name of it may reach
  // another folder); "velka-update" when nothing is left.
  static QString fileNameFor(const QUrl &url);
  static const char *failureName(Failure failure);

Q_SIGNALS:
  // Bytes received and the whole length.
  void progressed(qint64 received, qint64 total);

private:
  std::chrono::milliseconds _deadline;
  std::unique_ptr<HttpTransport> _transport;
  HttpCancel *_cancel;
};
