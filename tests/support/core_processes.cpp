/*
 * Finds core processes by filtering the numeric folders of /proc by state, parent and executable
 * name, and hands tests one shared core control.
 */
#include "core_processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/native_util.h"

namespace {

// /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold blanks and parentheses.
QByteArray statFields(qint64 pid)
{
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  // Searching from the end copes with a name like "a) b": "42 (a) b) S 7 1" gives "S 7 1", so the
  // state is field 0 and the parent field 1.
  return line.mid(line.lastIndexOf(')') + 2);
}

} // namespace

bool alive(qint64 pid)
{
  const QByteArray fields = statFields(pid);
  return !fields.isEmpty() && !fields.startsWith('Z');
}

QList<qint64> cores(qint64 parent)
{
  QList<qint64> found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || !alive(pid)) continue;
    // The file is read anew here; if the process has ended since, the missing field converts to 0,
    // which matches no real parent.
    if (statFields(pid).split(' ').value(1).toLongLong() != parent) continue;
    if (QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() == QLatin1String("velka_core")) found << pid;
  }
  return found;
}

NativeUtil &testCoreControl()
{
  static auto *core = new NativeUtil;
  return *core;
}
