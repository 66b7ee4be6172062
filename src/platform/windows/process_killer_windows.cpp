#include "platform/process_killer.h"

#include <QProcess>

#include <windows.h>

#include "util/core_log.h"

void ProcessKiller::killByImageName(const QString &imageName)
{
  QProcess taskkill;
  // A console program started by a windowed one would flash a console window.
  taskkill.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) { arguments->flags |= CREATE_NO_WINDOW; });
  taskkill.start(QStringLiteral("taskkill"), {QStringLiteral("/f"), QStringLiteral("/im"), imageName});
  taskkill.waitForFinished();
  // taskkill answers in the system's code page; its answer ("not found" included) changes nothing.
  qCDebug(lcCore).noquote() << "taskkill:" << QString::fromLocal8Bit(taskkill.readAll()).trimmed();
}
