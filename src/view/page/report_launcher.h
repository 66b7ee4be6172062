#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

class PageContext;

// The report button's behaviour, shared by the log viewer and the feedback page: a press opens
// the report dialog and waits for the upload; a press while one report is under way does
// nothing. The page shows reportingChanged (a spinner in place of its button).
class ReportLauncher : public QObject
{
  Q_OBJECT
public:
  explicit ReportLauncher(PageContext &app, QObject *parent = nullptr);

  bool isReporting() const { return _reporting; }
  // Starts a report unless one is under way.
  void start();

Q_SIGNALS:
  void reportingChanged(bool reporting);

private:
  QCoro::Task<> _run();

  PageContext &_app;
  bool _reporting = false;
};
