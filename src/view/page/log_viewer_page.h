#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "page/log_view_style.h"

class GradientAppBar;
class LogListModel;
class PageContext;
class QLabel;
class QListView;
class QTimer;
class QToolButton;
class QVariantAnimation;
class ReportLauncher;
class Spinner;

// "/logViewer": the core's log, live. A black page under a header bar with report, auto-scroll,
// copy and clear; the entries in a list coloured by their tone, refreshed 500 ms after the page
// opens and then every 2 s while it is shown, and by the floating refresh button.
class LogViewerPage : public QWidget
{
  Q_OBJECT
public:
  explicit LogViewerPage(PageContext &app, const LogViewStyle &style = LogViewStyle::standard(), QWidget *parent = nullptr);

  // Shows what the log holds now: new entries at the end, dropped ones gone from the front; then
  // follows the end when auto-scroll is on, and otherwise keeps the entries in view where they were.
  void loadLogs();
  // Its rules in the application's sheet: the black list, an entry opened for reading, the hint
  // and the round refresh button.
  static QString sheetRules();

  bool autoScroll() const { return _autoScroll; }
  bool isReporting() const;
  LogListModel *model() const { return _model; }
  QListView *list() const { return _list; }
  QLabel *emptyHint() const { return _emptyHint; }
  GradientAppBar *appBar() const { return _appBar; }
  QToolButton *reportButton() const { return _report; }
  QToolButton *autoScrollButton() const { return _autoScrollButton; }
  QToolButton *copyButton() const { return _copy; }
  QToolButton *clearButton() const { return _clear; }
  QToolButton *refreshButton() const { return _refresh; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QToolButton *_toolButton(const QString &icon, const QString &tip);
  void _autoRefresh();
  void _toggleAutoScroll();
  void _showAutoScroll();
  void _copyAllLogs();
  QCoro::Task<> _confirmClear();
  void _showReporting(bool reporting);
  void _scrollToEnd();

  PageContext &_app;
  LogViewStyle _style;
  bool _autoScroll = true;
  GradientAppBar *_appBar;
  LogListModel *_model;
  QListView *_list;
  QLabel *_emptyHint;
  QToolButton *_report;
  Spinner *_reportSpinner;
  QToolButton *_autoScrollButton;
  QToolButton *_copy;
  QToolButton *_clear;
  QToolButton *_refresh;
  QTimer *_timer;
  QVariantAnimation *_scroll;
  ReportLauncher *_launcher;
};
