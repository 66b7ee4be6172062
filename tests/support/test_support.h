#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <QFuture>

#include <exception>
#include <optional>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// A fresh per-user configuration folder for one test: XDG_CONFIG_HOME (on Windows APPDATA and
// LOCALAPPDATA) points into a temporary folder, and the store and the state are closed and reset around it.
class TempConfigHome
{
public:
  TempConfigHome();
  ~TempConfigHome();
  QString configHome() const { return _dir.path(); }
  // <configHome>/velka
  QString appDir() const;
  QString preferencesPath() const;

private:
  QTemporaryDir _dir;
  QList<QByteArray> _previous;
};

// Runs a task to completion on the event loop and returns its result or rethrows its
// exception (tests only; QCoro::waitFor alone hangs on a task that throws).
template<class T> T await(QCoro::Task<T> &&task)
{
  std::exception_ptr failure;
  std::optional<T> result;
  QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr &failure, std::optional<T> &result) -> QCoro::Task<> {
    try {
      result.emplace(co_await std::move(t));
    } catch (...) {
      failure = std::current_exception();
    }
  }(std::move(task), failure, result));
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}
inline void await(QCoro::Task<> &&task)
{
  std::exception_ptr failure;
  QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr &failure) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (...) {
      failure = std::current_exception();
    }
  }(std::move(task), failure));
  if (failure) std::rethrow_exception(failure);
}

// Waits for a future on the event loop (tests only).
inline void await(QFuture<void> future)
{
  QCoro::waitFor([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)));
}

// The build tree (where build/velka lies), from the test's environment.
QString buildDir();
// A data fixture: a file (or folder) under tests/fixtures/, named by its kind and its name
// there ("srs/f-empty.json", "lines/legacy_lines.json").
QString fixturePath(const QString &relative);
// ".exe" on Windows, nothing elsewhere: what a program's file name ends with.
inline QString executableSuffix()
{
#ifdef Q_OS_WIN
  return QStringLiteral(".exe");
#else
  return {};
#endif
}

// Starts the stand-in core as the client starts the core: its command line, and the client's
// environment with the core's two deprecation switches.
// executable: another copy of it; the build's by default.
void startStandInCore(QProcess &core, const QString &configuration, const QString &workingFolder, const QString &executable = {});
