#pragma once

#include <QString>

#include <stdexcept>

// The core did not start: it ended during its start, or gave no word within its limit. The
// connect road shows why, in the core's own words where it gave some.
class CoreStartError : public std::runtime_error
{
public:
  enum class Kind {
    ended,    // it ended during its start; reason is its fatal line, or how it ended
    timedOut, // it did not say it started within the limit; it was ended
  };

  CoreStartError(Kind kind, QString reason)
      : std::runtime_error((kind == Kind::timedOut ? "the core did not start in time: " : "the core ended during its start: ") +
                           reason.toStdString()),
        _kind(kind), _reason(std::move(reason))
  {}

  Kind kind() const { return _kind; }
  // The core's own words ("start service: initialize rule-set[0]: ..."), as it wrote them.
  const QString &reason() const { return _reason; }

private:
  Kind _kind;
  QString _reason;
};
