#pragma once

#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

// A fresh per-user configuration folder for one test: XDG_CONFIG_HOME points into a
// temporary folder, and the store and the state are closed and reset around it.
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
  QByteArray _previous;
};

// Runs a task to completion on the event loop (tests only).
template<class T> T await(QCoro::Task<T> &&task)
{
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<> &&task)
{
  QCoro::waitFor(std::move(task));
}

// The build tree (where build/velka lies), from the test's environment.
QString buildDir();
