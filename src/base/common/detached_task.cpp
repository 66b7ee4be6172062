/*
 * Wraps a task in a coroutine that awaits it and turns whatever it throws into a logged warning.
 */
#include "common/detached_task.h"

#include <QString>

#include <exception>

namespace {

// The arguments are taken by value, so the coroutine keeps its own text and task after
// runDetached() has returned.
QCoro::Task<> guarded(LogCategory category, QString what, QCoro::Task<> task)
{
  try {
    co_await std::move(task);
  } catch (const std::exception &e) {
    qCWarning(category).noquote() << what << "failed:" << e.what();
  } catch (...) {
    qCWarning(category).noquote() << what << "failed with an error that is not an exception";
  }
}

} // namespace

void runDetached(LogCategory category, const char *what, QCoro::Task<> task)
{
  guarded(category, QString::fromUtf8(what), std::move(task));
}
