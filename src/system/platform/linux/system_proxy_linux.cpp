/*
 * Reads and writes the desktop's proxy setting by running the desktops' own tools: gsettings for
 * GNOME, kreadconfig and kwriteconfig for KDE. snapshot() packs what they print into JSON, with
 * one section for each desktop that could be read. restore() reads the setting again and writes
 * back the values that differ, but only where it still looks like the core's; point() writes a
 * loopback proxy without reading first. The coroutines take their arguments by value, since a
 * reference could dangle while they are suspended.
 */
#include "platform/system_proxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

#include <qcoro/qcoroprocess.h>

#include "platform/core_log.h"

namespace {

using namespace std::chrono_literals;

// Also the start of the keys readGnome stores, which are a schema, a space and a key name; lookups
// append " mode" or ".http host" to it.
const QString kGnomeSchema = QStringLiteral("org.gnome.system.proxy");
// KDE keeps its setting in kioslaverc, group "Proxy Settings".
const QStringList kKdeKeys{QStringLiteral("ProxyType"),  QStringLiteral("httpProxy"),           QStringLiteral("httpsProxy"),
                           QStringLiteral("socksProxy"), QStringLiteral("ftpProxy"),            QStringLiteral("Proxy Config Script"),
                           QStringLiteral("NoProxyFor"), QStringLiteral("ReversedException")};

bool isLoopbackHost(QString host)
{
  host = host.trimmed();
  if (host.startsWith(QLatin1Char('\'')) && host.endsWith(QLatin1Char('\'')) && host.size() >= 2) host = host.mid(1, host.size() - 2);
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// Runs a desktop tool; its standard output, or nothing when it cannot be run or fails.
QCoro::Task<std::optional<QByteArray>> runTool(QString program, QStringList arguments)
{
  QProcess process;
  process.start(program, arguments);
  // Starting and finishing have 3 s each. A tool that hangs is killed and then waited for,
  // blocking for up to a second, so that the QProcess is not destroyed while its child still runs.
  if (!co_await qCoro(process).waitForStarted(3s) || !co_await qCoro(process).waitForFinished(3s)) {
    process.kill();
    process.waitForFinished(1000);
    co_return std::nullopt;
  }
  // A tool that succeeds and prints nothing yields an empty array, which callers must tell apart
  // from nullopt, the failure.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) co_return std::nullopt;
  co_return process.readAllStandardOutput();
}

// Looks for the tool with suffix 6 first, then 5; the result is empty when neither is on the PATH.
QString kdeTool(const char *base)
{
  QString tool = QStandardPaths::findExecutable(QLatin1String(base) + QLatin1Char('6'));
  return tool.isEmpty() ? QStandardPaths::findExecutable(QLatin1String(base) + QLatin1Char('5')) : tool;
}

// "org.gnome.system.proxy.http host '127.0.0.1'" lines into {"org.gnome.system.proxy.http host": "'127.0.0.1'"}.
QCoro::Task<std::optional<QJsonObject>> readGnome(QString gsettings)
{
  QStringList arguments{QStringLiteral("list-recursively"), kGnomeSchema};
  const std::optional<QByteArray> listing = co_await runTool(gsettings, std::move(arguments));
  if (!listing) co_return std::nullopt;
  QJsonObject values;
  for (const QByteArray &line : listing->split('\n')) {
    const QString text = QString::fromUtf8(line);
    // The first two spaces end the schema and the key, and the rest is the value, spaces included.
    // In "org.gnome.system.proxy.http port 8080" they stand at 27 and 32, which leaves "8080". A
    // line without two spaces, such as the empty one after the last newline, is skipped.
    const qsizetype schemaEnd = text.indexOf(QLatin1Char(' '));
    const qsizetype keyEnd = schemaEnd < 0 ? -1 : text.indexOf(QLatin1Char(' '), schemaEnd + 1);
    if (keyEnd < 0) continue;
    // The proxy's own credentials are no business of the core's: never copied out of the store.
    if (text.mid(schemaEnd + 1, keyEnd - schemaEnd - 1).contains(QLatin1String("authentication"))) continue;
    // The value keeps the notation gsettings printed, quotes and all, so restoreGnome can hand it
    // back to "gsettings set" unchanged.
    values.insert(text.left(keyEnd), text.mid(keyEnd + 1));
  }
  co_return values;
}

QCoro::Task<std::optional<QJsonObject>> readKde(QString kreadconfig)
{
  QJsonObject values;
  for (const QString &key : kKdeKeys) {
    QStringList arguments{QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                          QStringLiteral("Proxy Settings"), QStringLiteral("--key"), key};
    const std::optional<QByteArray> value = co_await runTool(kreadconfig, std::move(arguments));
    // One key that cannot be read discards the whole reading: a partial one would make restoreKde
    // take the missing keys for empty and delete them.
    if (!value) co_return std::nullopt;
    values.insert(key, QString::fromUtf8(*value).trimmed());
  }
  co_return values;
}

// The core's own setting: manual, its HTTP proxy on loopback at port; or no proxy at all.
bool gnomeIsTheCores(const QJsonObject &now, int port)
{
  // A missing mode gives an empty string, which matches neither case below, so the setting counts
  // as the user's and is left alone. So does 'auto'.
  const QString mode = now.value(kGnomeSchema + QStringLiteral(" mode")).toString();
  if (mode == QLatin1String("'none'")) return true;
  return mode == QLatin1String("'manual'") && isLoopbackHost(now.value(kGnomeSchema + QStringLiteral(".http host")).toString()) &&
         now.value(kGnomeSchema + QStringLiteral(".http port")).toString().trimmed() == QString::number(port);
}

bool kdeIsTheCores(const QJsonObject &now, int port)
{
  const QString type = now.value(QStringLiteral("ProxyType")).toString();
  // A type that was never written counts as no proxy, the same as 0.
  if (type.isEmpty() || type == QLatin1String("0")) return true;
  if (type != QLatin1String("1")) return false;
  // "http://127.0.0.1 2080" or "http://127.0.0.1:2080".
  QString proxy = now.value(QStringLiteral("httpProxy")).toString();
  proxy.remove(QStringLiteral("http://"));
  proxy.replace(QLatin1Char(' '), QLatin1Char(':'));
  const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
  return colon > 0 && isLoopbackHost(proxy.left(colon)) && proxy.mid(colon + 1) == QString::number(port);
}

QCoro::Task<> restoreGnome(QString gsettings, QJsonObject before, QJsonObject now)
{
  // The mode last: a program that reads the mode then finds the addresses it goes with.
  const QString modeKey = kGnomeSchema + QStringLiteral(" mode");
  QStringList keys = before.keys();
  keys.removeAll(modeKey);
  keys.append(modeKey);
  for (const QString &entry : keys) {
    // The mode key was appended even if the snapshot lacks it, and contains() keeps it from being
    // written as an empty value then. Values that already match cost no process run.
    if (!before.contains(entry) || before.value(entry) == now.value(entry)) continue;
    const QString schema = entry.section(QLatin1Char(' '), 0, 0);
    const QString key = entry.section(QLatin1Char(' '), 1, 1);
    QStringList arguments{QStringLiteral("set"), schema, key, before.value(entry).toString()};
    if (!co_await runTool(gsettings, std::move(arguments)))
      qCWarning(lcCore) << "the proxy setting" << entry << "was not put back";
  }
}

QCoro::Task<> restoreKde(QString kwriteconfig, QJsonObject before, QJsonObject now)
{
  for (const QString &key : kKdeKeys) {
    if (before.value(key) == now.value(key)) continue;
    const QString value = before.value(key).toString();
    QStringList arguments{QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                          QStringLiteral("Proxy Settings"), QStringLiteral("--key"), key};
    // An empty value in the snapshot stands for a key that had none, so the key is removed rather
    // than written empty.
    if (value.isEmpty()) arguments << QStringLiteral("--delete");
    else arguments << value;
    co_await runTool(kwriteconfig, arguments);
  }
  // Running programs see the change once told to read it again.
  const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
  if (!dbusSend.isEmpty()) {
    QStringList arguments{QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
                          QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"), QStringLiteral("string:")};
    co_await runTool(dbusSend, std::move(arguments));
  }
}

} // namespace

QCoro::Task<QByteArray> SystemProxy::snapshot()
{
  // Without a desktop session no program holds a system proxy setting.
  if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP")) co_return QByteArray();
  QJsonObject setting;
  // GNOME's setting is read by most desktops besides KDE; KDE keeps its own.
  if (const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings")); !gsettings.isEmpty()) {
    // A desktop whose reading failed gets no section, and restore() later leaves a desktop without
    // a section untouched.
    if (const std::optional<QJsonObject> gnome = co_await readGnome(gsettings)) setting.insert(QStringLiteral("gnome"), *gnome);
  }
  if (const QString kreadconfig = kdeTool("kreadconfig"); !kreadconfig.isEmpty()) {
    if (const std::optional<QJsonObject> kde = co_await readKde(kreadconfig)) setting.insert(QStringLiteral("kde"), *kde);
  }
  if (setting.isEmpty()) co_return QByteArray();
  co_return QJsonDocument(setting).toJson(QJsonDocument::Compact);
}

QCoro::Task<bool> SystemProxy::restore(QByteArray snapshot, int port)
{
  // An empty or malformed snapshot parses to an empty object, so neither branch below runs and the
  // result is false.
  const QJsonObject before = QJsonDocument::fromJson(snapshot).object();
  bool wrote = false;
  if (const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
      before.contains(QStringLiteral("gnome")) && !gsettings.isEmpty()) {
    // Read afresh because the user may have changed the setting since the snapshot; the same
    // reading then tells restoreGnome which values differ.
    const std::optional<QJsonObject> now = co_await readGnome(gsettings);
    if (now && gnomeIsTheCores(*now, port)) {
      QJsonObject gnome = before.value(QStringLiteral("gnome")).toObject();
      co_await restoreGnome(gsettings, std::move(gnome), *now);
      wrote = true;
    } else if (now) {
      qCInfo(lcCore) << "the desktop's proxy setting was changed while the core ran; it stays as it is";
    }
  }
  const QString kreadconfig = kdeTool("kreadconfig");
  const QString kwriteconfig = kdeTool("kwriteconfig");
  // Both tools are needed: without the reader there is no telling whose setting it is, and without
  // the writer nothing can be put back.
  if (before.contains(QStringLiteral("kde")) && !kreadconfig.isEmpty() && !kwriteconfig.isEmpty()) {
    const std::optional<QJsonObject> now = co_await readKde(kreadconfig);
    if (now && kdeIsTheCores(*now, port)) {
      QJsonObject kde = before.value(QStringLiteral("kde")).toObject();
      co_await restoreKde(kwriteconfig, std::move(kde), *now);
      wrote = true;
    }
  }
  co_return wrote;
}

QCoro::Task<bool> SystemProxy::point(int port)
{
  if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP")) co_return false;
  // (Each tool's arguments are a named list: GCC 12 destroys a braced temporary inside a
  // co_await twice.)
  bool wrote = false;
  if (const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings")); !gsettings.isEmpty()) {
    // The addresses first, the mode last: a program that reads the mode finds them in place.
    QList<QStringList> steps;
    for (const char *schema : {".http", ".https", ".socks"}) {
      // The inner quotes belong to the value, as gsettings takes strings in that notation, while
      // the port is a bare number. gnomeIsTheCores later compares against these same forms.
      steps.append({QStringLiteral("set"), kGnomeSchema + QLatin1String(schema), QStringLiteral("host"), QStringLiteral("'127.0.0.1'")});
      steps.append({QStringLiteral("set"), kGnomeSchema + QLatin1String(schema), QStringLiteral("port"), QString::number(port)});
    }
    steps.append({QStringLiteral("set"), kGnomeSchema, QStringLiteral("mode"), QStringLiteral("'manual'")});
    for (QStringList &arguments : steps) {
      const std::optional<QByteArray> done = co_await runTool(gsettings, std::move(arguments));
      wrote = done.has_value();
    }
  }
  if (const QString kwriteconfig = kdeTool("kwriteconfig"); !kwriteconfig.isEmpty()) {
    const QString address = QStringLiteral("http://127.0.0.1 %1").arg(port);
    // Keys and values pair up by index, so both lists must keep the same length and order.
    // ProxyType stays last, so that the manual proxy is switched on after its addresses are
    // written.
    const QStringList keys{QStringLiteral("httpProxy"), QStringLiteral("httpsProxy"), QStringLiteral("socksProxy"), QStringLiteral("ProxyType")};
    const QStringList values{address, address, QStringLiteral("socks://127.0.0.1 %1").arg(port), QStringLiteral("1")};
    for (qsizetype i = 0; i < keys.size(); ++i) {
      QStringList arguments{QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"), QStringLiteral("Proxy Settings"),
                            QStringLiteral("--key"), keys[i], values[i]};
      co_await runTool(kwriteconfig, std::move(arguments));
    }
    wrote = true;
  }
  co_return wrote;
}
