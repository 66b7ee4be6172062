/*
 * Diverts one category's messages into a list by replacing Qt's process-wide message handler; that
 * handler is static, so the constructor hands it the list and category through file-level
 * variables.
 */
#include "log_capture.h"

namespace {
LogCapture *g_capture = nullptr;
QByteArray g_category;
QStringList *g_lines = nullptr;
QtMessageHandler g_previous = nullptr;
} // namespace

LogCapture::LogCapture(const char *category) : _category(category)
{
  QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QString::fromLatin1(category)));
  g_capture = this;
  g_category = _category;
  g_lines = &_lines;
  _previous = qInstallMessageHandler(&LogCapture::handler);
  g_previous = _previous;
}

LogCapture::~LogCapture()
{
  // Put back before the list goes away, so later messages bypass it.
  qInstallMessageHandler(_previous);
  QLoggingCategory::setFilterRules(QString());
  g_capture = nullptr;
  g_lines = nullptr;
}

int LogCapture::count(const QString &startsWith) const
{
  int n = 0;
  for (const auto &l : _lines) n += l.startsWith(startsWith) ? 1 : 0;
  return n;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
  // Compares the category's text, not its pointer; a match is kept from the previous handler.
  if (g_lines && context.category && g_category == context.category) {
    g_lines->append(message);
    return;
  }
  if (g_previous) g_previous(type, context, message);
}
