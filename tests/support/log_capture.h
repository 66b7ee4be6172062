#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Captures the messages of one logging category (all levels enabled) while it lives.
class LogCapture
{
public:
  explicit LogCapture(const char *category);
  ~LogCapture();
  QStringList lines() const { return _lines; }
  int count(const QString &startsWith) const;
  void clear() { _lines.clear(); }

private:
  static void handler(QtMsgType, const QMessageLogContext &, const QString &);
  QByteArray _category;
  QStringList _lines;
  QtMessageHandler _previous = nullptr;
};
