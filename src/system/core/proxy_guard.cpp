#include "core/proxy_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

#include <utility>

#include <qcoro/qcorofuture.h>

#include "platform/app_dirs.h"
#include "platform/core_log.h"
#include "platform/system_proxy.h"

namespace {

// The proxy steps run one after another, in the order they were asked for: a snapshot must not
// be taken while an earlier core's setting is being put back. The queue is the process's, as the
// setting it guards is the desktop's, not one core control's.
class ProxyTurn
{
public:
  ProxyTurn()
  {
    _mine.start();
    _before = std::exchange(tail(), _mine.future());
  }
  ~ProxyTurn() { _mine.finish(); }
  QFuture<void> before() const { return _before; }

private:
  static QFuture<void> &tail()
  {
    static QFuture<void> last = [] {
      QPromise<void> done;
      done.start();
      done.finish();
      return done.future();
    }();
    return last;
  }
  QPromise<void> _mine;
  QFuture<void> _before;
};

// Before a core that sets the system proxy (its inbound on loopback at port) starts: the user's
// setting is kept, unless one is kept already (a core of ours replaced without being able to
// take its proxy down: the setting now may be that core's).
} // namespace

namespace ProxyGuard {

QString snapshotPath()
{
  return QDir(AppDirs::machineDir()).filePath(QStringLiteral("proxy-before-core.json"));
}

QCoro::Task<> remember(int port)
{
  if (port <= 0) co_return;
  ProxyTurn turn;
  co_await turn.before();
  const QString path = snapshotPath();
  if (QFile::exists(path)) co_return;
  const QByteArray setting = co_await SystemProxy::snapshot();
  if (setting.isEmpty()) co_return;
  const QByteArray record =
      QJsonDocument(QJsonObject{{QStringLiteral("port"), port}, {QStringLiteral("setting"), QString::fromUtf8(setting)}}).toJson();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Owner only: a proxy address may carry a user name.
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || file.write(record) != record.size() || !file.flush())
    qCWarning(lcCore) << "cannot keep the user's proxy setting in" << path << ":" << file.errorString();
}

// Puts back the user's setting kept aside before a core of ours changed it, once its turn has
// come, unless coreRuns then says that a core of ours runs (the setting is that core's now).
QCoro::Task<> putBack(std::function<bool()> coreRuns)
{
  ProxyTurn turn;
  co_await turn.before();
  const QString path = snapshotPath();
  if ((coreRuns && coreRuns()) || !QFile::exists(path)) co_return;
  QFile file(path);
  const QJsonObject record = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  file.close();
  const QByteArray setting = record.value(QStringLiteral("setting")).toString().toUtf8();
  if (!setting.isEmpty() && co_await SystemProxy::restore(setting, record.value(QStringLiteral("port")).toInt()))
    qCInfo(lcCore) << "the user's proxy setting is back as it was before the core";
  if (!QFile::remove(path)) qCWarning(lcCore) << "cannot remove" << path;
}

} // namespace ProxyGuard
