#include "data/update_download.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

#include <qcoro/qcorofuture.h>

#include "common/transport_error.h"
#include "data/http_transport.h"

Q_LOGGING_CATEGORY(lcDownload, "velka.update.download", QtInfoMsg)

UpdateDownload::UpdateDownload(std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent), _deadline(deadline), _transport(std::make_unique<HttpTransport>(HttpTransport::Options{})),
      _cancel(new HttpCancel(this))
{}

UpdateDownload::~UpdateDownload() = default;

void UpdateDownload::cancel()
{
  _cancel->cancel();
}

QString UpdateDownload::fileNameFor(const QUrl &url)
{
  QString name;
  for (const QChar c : url.fileName()) {
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')) name += c;
  }
  while (name.startsWith(QLatin1Char('.')))
    name.remove(0, 1); // no hidden files, no ".."
  return name.isEmpty() ? QStringLiteral("velka-update") : name;
}

UpdateDownload::Failure UpdateDownload::refusedBeforehand(const Package &package)
{
  if (!package.url.isValid() || package.url.scheme() != QLatin1String("https") || package.url.host().isEmpty()) return Failure::notHttps;
  if (package.length < 0 || package.signature.isEmpty()) return Failure::incomplete;
  if (package.length > maxPackageBytes) return Failure::tooLarge;
  return Failure::none;
}

QCoro::Task<UpdateDownload::Result> UpdateDownload::fetch(Package package, QString folder, QByteArray publicKey)
{
  QPointer<UpdateDownload> self(this);
  const QString shown = package.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
  auto failed = [&](Failure failure, QString detail) {
    qCWarning(lcDownload).noquote() << "the update package" << shown << "was refused:" << failureName(failure) << "-" << detail;
    return Result{failure, QString(), std::move(detail)};
  };
  switch (refusedBeforehand(package)) {
  case Failure::notHttps:
    co_return failed(Failure::notHttps, QStringLiteral("only an https address is downloaded"));
  case Failure::incomplete:
    co_return failed(Failure::incomplete, QStringLiteral("the feed gives no length or no signature"));
  case Failure::tooLarge:
    co_return failed(Failure::tooLarge, QStringLiteral("%1 bytes, the cap is %2").arg(package.length).arg(maxPackageBytes));
  default:
    break;
  }
  if (!QDir().mkpath(folder)) co_return failed(Failure::storage, QStringLiteral("cannot make the folder %1").arg(folder));

  const QString target = QDir(folder).filePath(fileNameFor(package.url));
  const QString partial = target + QStringLiteral(".part");
  QFile::remove(partial);
  auto file = std::make_shared<QFile>(partial);
  if (!file->open(QIODevice::WriteOnly)) co_return failed(Failure::storage, file->errorString());

  HttpRequest request;
  request.url = package.url;
  // The usual idle limits keep a dead server from holding the download; the deadline bounds one
  // that trickles. One byte over the feed's length already fails the check.
  request.timeouts.total = _deadline;
  request.maxReplyBytes = package.length + 1;
  request.sink = [file](const QByteArray &piece) -> std::optional<std::string> {
    if (file->write(piece) == piece.size()) return std::nullopt;
    return file->errorString().toStdString();
  };
  const qint64 length = package.length;
  request.progress = [self, length](qint64 received, qint64) {
    if (self) Q_EMIT self->progressed(received, length);
  };
  request.cancel = _cancel;
  qCInfo(lcDownload).noquote() << "downloading the update package" << shown << "(" << package.length << "bytes)";

  std::optional<Result> failure;
  try {
    co_await _transport->send(std::move(request));
    if (!file->flush()) failure = failed(Failure::storage, file->errorString());
  } catch (const TransportError &e) {
    const Failure kind = e.kind == TransportError::Kind::Cancelled  ? Failure::cancelled
                         : e.kind == TransportError::Kind::Storage  ? Failure::storage
                         : e.kind == TransportError::Kind::TooLarge ? Failure::wrongLength
                                                                    : Failure::network;
    failure = failed(kind, QString::fromStdString(e.what()));
  } catch (const std::exception &e) {
    failure = failed(Failure::network, QString::fromStdString(e.what()));
  }
  file->close();
  if (failure) {
    QFile::remove(partial);
    co_return *failure;
  }

  // The check reads the whole file, an installer of up to the cap: on a thread of Qt's pool, so
  // that the window does not stop while it runs.
  QFuture<UpdateSignature::Verdict> checking =
      QtConcurrent::run([partial, length = package.length, signature = package.signature, publicKey] {
        return UpdateSignature::check(partial, length, signature, publicKey);
      });
  const UpdateSignature::Verdict verdict = co_await checking;
  if (verdict != UpdateSignature::Verdict::good) {
    QFile::remove(partial);
    co_return failed(verdict == UpdateSignature::Verdict::wrongLength ? Failure::wrongLength : Failure::badSignature,
                     QString::fromLatin1(UpdateSignature::verdictName(verdict)));
  }
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    QFile::remove(partial);
    co_return failed(Failure::storage, QStringLiteral("cannot name it %1").arg(target));
  }
  qCInfo(lcDownload).noquote() << "the update package is in and signed:" << target;
  co_return Result{Failure::none, target, QString()};
}

const char *UpdateDownload::failureName(Failure failure)
{
  switch (failure) {
  case Failure::none:
    return "none";
  case Failure::notHttps:
    return "not https";
  case Failure::incomplete:
    return "no length or no signature";
  case Failure::tooLarge:
    return "too large";
  case Failure::network:
    return "download failed";
  case Failure::storage:
    return "cannot store it";
  case Failure::wrongLength:
    return "wrong length";
  case Failure::badSignature:
    return "bad signature";
  case Failure::cancelled:
    return "cancelled";
  }
  return "unknown";
}
