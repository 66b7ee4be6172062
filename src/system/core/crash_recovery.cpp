#include "core/crash_recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "core/proxy_guard.h"
#include "platform/app_dirs.h"
#include "platform/core_log.h"
#include "platform/process_killer.h"

namespace CrashRecovery {

QString markerPath()
{
  return QDir(AppDirs::machineDir()).filePath(QStringLiteral("core-running"));
}

void mark(bool coreRuns)
{
  const QString path = markerPath();
  if (!coreRuns) {
    QFile::remove(path);
    return;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile marker(path);
  const QByteArray text = QStringLiteral("core started %1 by client process %2\n")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                              .arg(QCoreApplication::applicationPid())
                              .toUtf8();
  if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(text) != text.size())
    qCWarning(lcCore) << "cannot write the core marker" << path << ":" << marker.errorString();
}

QCoro::Task<bool> recoverFromUncleanExit(const QString &coreExecutable)
{
  const QString path = markerPath();
  QFile marker(path);
  const bool markerLeft = marker.exists();
  const bool proxyLeft = QFile::exists(ProxyGuard::snapshotPath());
  if (markerLeft) {
    const QString what = marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.readAll()).trimmed() : QString();
    marker.close();
    qCWarning(lcCore).noquote() << "the last run ended while its core was running (" + what + "): ending stray cores";
    ProcessKiller::killStrayCopies(coreExecutable);
    if (!QFile::remove(path)) qCWarning(lcCore) << "cannot remove the core marker" << path;
  }
  if (proxyLeft) {
    qCWarning(lcCore) << "the last run left the user's proxy setting aside: putting it back if the core's is still set";
    std::function<bool()> noCore; // no core control exists yet: no core of ours runs
    co_await ProxyGuard::putBack(std::move(noCore));
  }
  co_return markerLeft || proxyLeft;
}

} // namespace CrashRecovery
