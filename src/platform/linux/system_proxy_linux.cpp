#include "platform/system_proxy.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "util/core_log.h"

namespace {

// KDE reads its proxy from kioslaverc; running programs see the change once told to reparse.
void clearKde(const QString &kwriteconfig)
{
  auto *write = new QProcess;
  QObject::connect(write, &QProcess::finished, write, [write] {
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!dbusSend.isEmpty()) {
      QProcess::startDetached(dbusSend, {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
                                         QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"), QStringLiteral("string:")});
    }
    write->deleteLater();
  });
  QObject::connect(write, &QProcess::errorOccurred, write, [write](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) write->deleteLater();
  });
  write->start(kwriteconfig, {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                              QStringLiteral("Proxy Settings"), QStringLiteral("--key"), QStringLiteral("ProxyType"), QStringLiteral("0")});
}

} // namespace

void SystemProxy::clear()
{
  // Without a desktop session no program holds a system proxy setting.
  if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP")) return;
  // GNOME's setting is read by most desktops besides KDE; KDE keeps its own.
  const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  if (!gsettings.isEmpty()) {
    QProcess::startDetached(
        gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), QStringLiteral("none")});
  }
  QString kwriteconfig = QStandardPaths::findExecutable(QStringLiteral("kwriteconfig6"));
  if (kwriteconfig.isEmpty()) kwriteconfig = QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5"));
  if (!kwriteconfig.isEmpty()) clearKde(kwriteconfig);
  qCDebug(lcCore) << "asked the desktop to turn the system proxy off:" << gsettings << kwriteconfig;
}
