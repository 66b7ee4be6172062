#pragma once

#include <QString>
#include <QStringList>

// The core's log as the client keeps it: entries "[yyyy-MM-dd HH:mm:ss] message", the last
// 2000, oldest first. It outlives every run of the core: one core control keeps one.
class CoreLogBuffer
{
public:
  // Appends an entry stamped with the local time, dropping the oldest beyond 2000.
  void add(const QString &message);
  // A copy: later entries do not reach it.
  QStringList entries() const { return _entries; }
  void clear();
  // The running number of the first entry. Every entry ever added takes the next number and
  // keeps it (dropped and cleared ones included), so a reader that remembers the numbers it has
  // shown can tell, after entries(), what went and what came since.
  quint64 firstNumber() const { return _firstNumber; }

private:
  QStringList _entries;
  quint64 _firstNumber = 0;
};
