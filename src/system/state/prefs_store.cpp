#include "state/prefs_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <cstdio>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "platform/app_dirs.h"

Q_LOGGING_CATEGORY(lcPrefs, "velka.prefs", QtInfoMsg)

struct PrefsStore::State
{
  QString dir;
  QString path;
  Json entries = Json::object();
  QThreadPool pool;
};

namespace {

PrefsStore *g_instance = nullptr;       // published only once its store is open
std::unique_ptr<PrefsStore> g_owner;    // the instance, also while it opens
std::optional<QFuture<Json>> g_opening; // the lock: later first callers wait for this

QString keepFileAside(const QString &path, const QString &reason, bool move)
{
  if (!QFile::exists(path)) return {};
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path + QStringLiteral(".corrupt-") + stamp;
  for (int i = 2; QFile::exists(aside); ++i)
    aside = path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(i);
  const bool ok = move ? QFile::rename(path, aside) : QFile::copy(path, aside);
  if (!ok) aside.clear();
  const QString line =
      ok ? QStringLiteral(
               "velka: the preferences file %1 could not be read (%2); it was kept as %3 and the client starts with a fresh profile\n")
               .arg(path, reason, aside)
         : QStringLiteral("velka: the preferences file %1 could not be read (%2), nor kept aside\n").arg(path, reason);
  std::fputs(line.toLocal8Bit().constData(), stderr);
  return aside;
}

// Runs on the worker thread.
Json loadEntries(const QString &path)
{
  QFile file(path);
  if (!file.exists()) return Json::object();
  if (!file.open(QIODevice::ReadOnly)) {
    keepFileAside(path, QStringLiteral("cannot open it: %1").arg(file.errorString()), false);
    return Json::object();
  }
  const QByteArray bytes = file.readAll();
  file.close();
  Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  QString problem;
  if (parsed.is_discarded())
    problem = QStringLiteral("not JSON");
  else if (!parsed.is_object())
    problem = QStringLiteral("not a JSON object");
  else {
    for (const auto &[key, value] : parsed.items()) {
      if (!value.is_string()) {
        problem = QStringLiteral("the entry \"%1\" is not a text").arg(QString::fromStdString(key));
        break;
      }
    }
  }
  if (!problem.isEmpty()) {
    keepFileAside(path, problem, true);
    return Json::object();
  }
  return parsed;
}

// Runs on the worker thread.
void writeFile(const QString &dir, const QString &path, const QByteArray &content)
{
  QDir().mkpath(dir);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    qCWarning(lcPrefs) << "cannot write the preferences:" << file.errorString();
    return;
  }
  if (file.write(content) != content.size() || !file.commit()) {
    // QSaveFile leaves the previous file in place when the write or the rename fails.
    qCWarning(lcPrefs) << "cannot write the preferences:" << file.errorString();
    file.cancelWriting();
    return;
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

template<class Fn> auto runOnWorker(QThreadPool &pool, Fn fn) -> QFuture<decltype(fn())>
{
  using R = decltype(fn());
  auto promise = std::make_shared<QPromise<R>>();
  QFuture<R> future = promise->future();
  promise->start();
  pool.start([promise, fn = std::move(fn)]() mutable {
    if constexpr (std::is_void_v<R>) {
      fn();
    } else {
      promise->addResult(fn());
    }
    promise->finish();
  });
  return future;
}

} // namespace

PrefsStore::PrefsStore() : _state(std::make_unique<State>())
{
  _state->dir = storeDir();
  _state->path = filePath();
  _state->pool.setMaxThreadCount(1); // one worker: writes complete in the order started
  _state->pool.setExpiryTimeout(-1);
}

PrefsStore::~PrefsStore()
{
  _state->pool.waitForDone();
}

QCoro::Task<PrefsStore *> PrefsStore::getInstance()
{
  if (g_instance) co_return g_instance;
  if (!g_opening) {
    g_owner.reset(new PrefsStore());
    const QString path = g_owner->_state->path;
    g_opening = runOnWorker(g_owner->_state->pool, [path] { return loadEntries(path); });
    qAddPostRoutine(&PrefsStore::close); // let pending writes finish before the process ends
  }
  const QFuture<Json> opening = *g_opening;
  co_await opening;
  if (!g_instance && g_owner) {
    g_owner->_state->entries = opening.result();
    g_instance = g_owner.get();
  }
  co_return g_instance;
}

std::optional<bool> PrefsStore::haveKey(const QString &key)
{
  if (!g_instance) return std::nullopt;
  return g_instance->_state->entries.contains(key.toStdString());
}

std::optional<Json> PrefsStore::getObject(const QString &key)
{
  if (!g_instance) return std::nullopt;
  const auto &entries = g_instance->_state->entries;
  const auto it = entries.find(key.toStdString());
  if (it == entries.end()) return std::nullopt;
  const auto &text = it->template get_ref<const std::string &>();
  if (text.empty()) return std::nullopt;
  Json value = Json::parse(text); // throws on text that is not JSON
  if (value.is_null()) return std::nullopt;
  if (!value.is_object())
    throw std::runtime_error("the entry \"" + key.toStdString() + "\" is a JSON " + value.type_name() + ", not an object");
  return value;
}

QFuture<void> PrefsStore::putObject(const QString &key, const Json &value)
{
  if (!g_instance) return QtFuture::makeReadyFuture();
  // Kept as long as the profile is: a dump grows its text as it goes and leaves room beyond it.
  std::string text = value.dump();
  text.shrink_to_fit();
  g_instance->_state->entries[key.toStdString()] = std::move(text);
  return write();
}

QString PrefsStore::getString(const QString &key)
{
  if (!g_instance) return {};
  const auto &entries = g_instance->_state->entries;
  const auto it = entries.find(key.toStdString());
  return it == entries.end() ? QString() : QString::fromStdString(it->template get<std::string>());
}

QFuture<void> PrefsStore::putString(const QString &key, const QString &value)
{
  if (!g_instance) return QtFuture::makeReadyFuture();
  g_instance->_state->entries[key.toStdString()] = value.toStdString();
  return write();
}

QFuture<void> PrefsStore::write()
{
  State &st = *g_instance->_state;
  // The snapshot is taken now, on the UI thread; the worker only writes it.
  const std::string text = st.entries.dump(2) + "\n";
  QByteArray content(text.data(), qsizetype(text.size()));
  return runOnWorker(st.pool, [dir = st.dir, path = st.path, content] { writeFile(dir, path, content); });
}

QString PrefsStore::storeDir()
{
  return AppDirs::configDir();
}

QString PrefsStore::filePath()
{
  return QDir(storeDir()).filePath(QStringLiteral("preferences.json"));
}

QString PrefsStore::keepAside(const QString &reason)
{
  flush().waitForFinished(); // the file on disk must be the one that was read
  return keepFileAside(filePath(), reason, false);
}

QFuture<void> PrefsStore::flush()
{
  if (!g_owner) return QtFuture::makeReadyFuture();
  return runOnWorker(g_owner->_state->pool, [] {});
}

void PrefsStore::close()
{
  if (g_opening) g_opening->waitForFinished();
  g_instance = nullptr;
  g_opening.reset();
  g_owner.reset(); // waits for the writes
}
