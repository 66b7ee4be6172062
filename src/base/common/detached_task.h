#pragma once

#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

// A logging category function, as Q_LOGGING_CATEGORY declares one (lcNode, lcUser, ...).
using LogCategory = const QLoggingCategory &(*)();

// Starts work that nobody waits for: the caller returns at once. A failure the work did not
// handle itself is logged under the category with what was being done ("loading the groups
// failed: ..."); it never vanishes and never passes for success. Every coroutine started
// without being awaited goes through here.
void runDetached(LogCategory category, const char *what, QCoro::Task<> task);

template<class T> void runDetached(LogCategory category, const char *what, QCoro::Task<T> task)
{
  runDetached(category, what, [](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)));
}
