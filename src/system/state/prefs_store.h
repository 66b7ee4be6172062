#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "json/json_fwd.h"

class QThreadPool;

// The preferences store: a JSON object of texts in "preferences.json" in the per-user
// configuration folder. Reads come from memory; every write replaces the file atomically
// (temporary file, then rename) on a worker thread, in the order the writes were started,
// so the last write wins and an interrupted one leaves the previous file readable.
class PrefsStore
{
public:
  ~PrefsStore();

  // Opens the store on first call; concurrent first callers share the one opening.
  static QCoro::Task<PrefsStore *> getInstance();

  // Absent while the store is not open.
  static std::optional<bool> haveKey(const QString &key);
  // The entry decoded as a JSON object; absent if missing or empty. Throws when the text is
  // not JSON or not an object (a JSON null reads as absent).
  static std::optional<Json> getObject(const QString &key);
  // Stores the compact JSON text of value. Does nothing while the store is not open.
  static QFuture<void> putObject(const QString &key, const Json &value);
  // The empty text if there is no entry or the store is not open.
  static QString getString(const QString &key);
  static QFuture<void> putString(const QString &key, const QString &value);

  // The folder and file of the store.
  static QString storeDir();
  static QString filePath();
  // Copies the store file aside under a timestamped name in the same folder and says so on
  // standard error; returns the new path (empty if there was nothing to keep).
  static QString keepAside(const QString &reason);
  // Completes when every write started so far has completed.
  static QFuture<void> flush();
  // Closes the store after its pending writes; a later getInstance opens it afresh.
  static void close();

private:
  PrefsStore();
  static QFuture<void> write();

  struct State;
  std::unique_ptr<State> _state;
};
