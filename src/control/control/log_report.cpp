/*
 * Turns a chosen issue and typed words into one optional remark, and sends the core's log to the
 * service with such a remark. A failed request ends as a result value, not as an exception.
 */
#include "control/log_report.h"

#include <array>
#include <exception>

#include "core/core_status.h"
#include "data/http_api.h"
#include "data/service_api.h"
#include "l10n/texts.h"
#include "platform/core_log.h"

namespace {

const std::array<LogReport::Issue, 4> kIssues{{
    {&Texts::logIssueNoInternet, u"连接成功但无法上网"},
    {&Texts::logIssueCannotConnect, u"无法连接"},
    {&Texts::logIssueUnstable, u"连接经常断开"},
    {&Texts::logIssueSlow, u"网速很慢"},
}};

} // namespace

std::span<const LogReport::Issue> LogReport::issues()
{
  return kIssues;
}

std::optional<QString> LogReport::joinRemark(const std::optional<QString> &issue, const QString &typed)
{
  QStringList parts;
  if (issue && !issue->isEmpty()) parts << *issue;
  // Blanks alone count as no words: an issue with "  " typed gives the issue's text without a
  // separator.
  const QString words = typed.trimmed();
  if (!words.isEmpty()) parts << words;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral("；"));
}

QCoro::Task<LogReport::Sent> LogReport::upload(HttpApi &api, QStringList entries, CoreStatus coreState, Line line,
                                               std::optional<QString> remark)
{
  const QString log = entries.join(QLatin1Char('\n'));
  // No entries and a single empty entry both join to nothing; two empty entries give one line
  // break, which is sent.
  if (log.isEmpty()) co_return Sent::noLog;
  const QString status = coreStatusName(coreState);
  bool sent = false;
  try {
    // api is held by reference across this wait, so it must outlive the task.
    co_await ServiceApi::reportLog(api, log, line.id, std::move(line.name), std::move(remark), status);
    sent = true;
  } catch (const std::exception &error) {
    qCWarning(lcCore) << "the log report was not accepted:" << error.what();
  }
  co_return sent ? Sent::accepted : Sent::refused;
}
