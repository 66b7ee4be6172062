#include "platform/login_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The desktop entry's id, as the package installs it: desktops match the autostart entry to the
// application by it.
const char kEntryName[] = "example.velka.Velka.desktop";

// One argument of an Exec line: quoted when it holds a character the desktop entry format
// reserves, with the four that stay special inside quotes escaped. The value's own escape rule
// (a backslash written twice) comes on top, and a percent sign is a field code unless doubled.
QString execArgument(const QString &argument)
{
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = argument.isEmpty();
  for (const QChar c : argument)
    quote = quote || reserved.contains(c);
  QString text;
  if (quote) {
    text += QLatin1Char('"');
    for (const QChar c : argument) {
      if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) text += QLatin1Char('\\');
      text += c;
    }
    text += QLatin1Char('"');
  } else {
    text = argument;
  }
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return text;
}

bool isTrue(const QString &value)
{
  return value.trimmed() == QLatin1String("true");
}

} // namespace

QString LoginStart::location()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("autostart/") + QLatin1String(kEntryName));
}

LoginStart::Entry LoginStart::read()
{
  Entry entry;
  const QString path = location();
  QFile file(path);
  if (!file.exists()) return entry;
  if (!file.open(QIODevice::ReadOnly)) {
    entry.problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return entry;
  }
  // Only the main group counts; keys are case-sensitive and a later duplicate is ignored.
  bool inMain = false;
  bool sawMain = false;
  bool hidden = false;
  bool turnedOff = false;
  bool sawExec = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      inMain = line == QLatin1String("[Desktop Entry]");
      sawMain = sawMain || inMain;
      continue;
    }
    if (!inMain) continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1);
    if (key == QLatin1String("Hidden"))
      hidden = isTrue(value);
    else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
      turnedOff = value.trimmed() == QLatin1String("false");
    else if (key == QLatin1String("Exec") && !sawExec) {
      sawExec = true;
      entry.command = value.trimmed();
    }
  }
  if (!sawMain || !sawExec) {
    entry.problem = QStringLiteral("%1 is not a desktop entry that starts a program").arg(path);
    entry.command.clear();
    return entry;
  }
  // Hidden=true is how the format says the entry was deleted; the second is GNOME's own switch.
  entry.enabled = !hidden && !turnedOff;
  return entry;
}

QString LoginStart::enable(const QString &program, const QStringList &arguments)
{
  const QString path = location();
  // A line break or another control character would end the Exec line and start a line of its own.
  const QStringList parts = QStringList(arguments) << program;
  for (const QString &part : parts) {
    for (const QChar c : part) {
      if (c.category() == QChar::Other_Control) return QStringLiteral("the command holds a control character: no entry written");
    }
  }
  if (!QFileInfo(program).isAbsolute()) return QStringLiteral("the program's path is not absolute: no entry written");
  QString exec = execArgument(program);
  for (const QString &argument : arguments)
    exec += QLatin1Char(' ') + execArgument(argument);
  QString tryExec = program;
  tryExec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  const QString text = QStringLiteral("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Velka VPN\n"
                                      "Name[zh_CN]=维卡VPN\n"
                                      "Comment=Starts Velka VPN when you log in\n"
                                      "Comment[zh_CN]=登录时启动维卡VPN\n"
                                      "Exec=%1\n"
                                      "TryExec=%2\n"
                                      "Icon=velka\n"
                                      "Terminal=false\n"
                                      "X-GNOME-Autostart-enabled=true\n")
                           .arg(exec, tryExec);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return QStringLiteral("cannot create the folder of %1").arg(path);
  QSaveFile file(path);
  const QByteArray bytes = text.toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return {};
}

QString LoginStart::disable()
{
  const QString path = location();
  QFile file(path);
  if (!file.exists() && !QFileInfo(path).isSymLink()) return {};
  if (!file.remove()) return QStringLiteral("cannot remove %1: %2").arg(path, file.errorString());
  return {};
}
