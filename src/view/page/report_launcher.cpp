#include "page/report_launcher.h"

#include <QPointer>

#include "common/detached_task.h"
#include "page/report_dialog.h"
#include "ui/kit/ui_log.h"

ReportLauncher::ReportLauncher(PageContext &app, QObject *parent) : QObject(parent), _app(app) {}

void ReportLauncher::start()
{
  if (_reporting) return;
  _reporting = true;
  Q_EMIT reportingChanged(true);
  runDetached(lcUi, "reporting the log", _run());
}

QCoro::Task<> ReportLauncher::_run()
{
  // The page, and this launcher with it, may be gone when the report ends.
  QPointer<ReportLauncher> self(this);
  PageContext &app = _app;
  const auto ended = [self] {
    if (!self) return;
    self->_reporting = false;
    Q_EMIT self->reportingChanged(false);
  };
  try {
    co_await ReportDialog::showReportDialog(app);
  } catch (...) {
    ended();
    throw; // runDetached logs it
  }
  ended();
}
