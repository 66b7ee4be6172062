#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

#include <qcoro/qcorotask.h>

#include "core/core_status.h"

class HttpApi;
class Texts;
class UiHost;

// Sending the core's log to the service for support: the issues a user can name, the remark
// built from the issue and the user's words, and the upload with the toasts that tell how it
// went. The dialog that asks the user is the page layer's; this part has no widgets.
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

  // Uploads the core's whole log (entries) with the location, the remark and the core control's
  // state, then tells the user through ui: "No logs yet" (nothing sent) for an empty log,
  // success, or failure. Never throws: a failed upload is a toast and a warning in the log.
  static QCoro::Task<> upload(HttpApi &api, UiHost &ui, QStringList entries, CoreStatus coreState, Line line,
                              std::optional<QString> remark);
};
