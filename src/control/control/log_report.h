#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

#include <qcoro/qcorotask.h>

#include "core/core_status.h"

class HttpApi;
class Texts;

// Sending the core's log to the service for support: the issues a user can name, the remark
// built from the issue and the user's words, and the upload. The dialog that asks the user, and
// what tells how it went, are the page layer's; this part has no widgets.
class LogReport
{
public:
  LogReport() = delete;

  struct Issue
  {
    QString (Texts::*label)() const; // the chip's text in the current language
    const char16_t *text;            // what the service receives, always in Chinese
  };
  // The four issues, in the order the dialog shows them.
  static std::span<const Issue> issues();

  // The chosen issue's text and the typed remark without surrounding blanks, those present,
  // joined with the full-width semicolon "；"; none when both are absent or empty.
  static std::optional<QString> joinRemark(const std::optional<QString> &issue, const QString &typed);

  // What the report says about the selected location; both absent without a selection.
  struct Line
  {
    std::optional<qint64> id;
    std::optional<QString> name;
  };

  // noLog: the log was empty, nothing was sent; refused: the upload failed (a warning in the log).
  enum class Sent { noLog, accepted, refused };
  // Uploads the core's whole log (entries) with the location, the remark and the core control's
  // state. Never throws.
  static QCoro::Task<Sent> upload(HttpApi &api, QStringList entries, CoreStatus coreState, Line line, std::optional<QString> remark);
};
