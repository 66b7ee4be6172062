#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/core_log_buffer.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/log_list_model.h"
#include "page/log_view_style.h"
#include "page/log_viewer_page.h"
#include "page/report_dialog.h"
#include "page/vpn_log_page.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "test_window.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

using namespace std::chrono_literals;
using Fault = ServiceSimulator::Fault;

// The log viewer, the feedback page and the report dialog in the window, against the simulator.
class TestLogPages : public WindowTest
{
  Q_OBJECT

  std::shared_ptr<CoreLogBuffer> _log; // the window's core log, filled before it starts
  QStringList _toasts;

  MainWindow &openAt(const QString &route)
  {
    _app = TestWindow::start(QStringLiteral("machine-logs"), QStringLiteral("en"), Tray::Mode::never, _log);
    MainWindow &app = TestWindow::waitForHome(*_app);
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [this](const QString &text) { _toasts << text; });
    app.navigator().push(route);
    return app;
  }

  template<class T> T *page()
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  ReportDialog *reportDialog() { return qobject_cast<ReportDialog *>(_app->overlay().topLayer()); }

  AppDialog *alertDialog() { return qobject_cast<AppDialog *>(_app->overlay().topLayer()); }

  void fillLog(int count, const QString &prefix = QStringLiteral("[STDOUT] line "))
  {
    for (int i = 0; i < count; ++i)
      _log->add(prefix + QString::number(i));
  }

  // The text of the entry at the top of the list's view.
  static QString topEntry(LogViewerPage *viewer) { return viewer->list()->indexAt(QPoint(0, 0)).data().toString(); }

private Q_SLOTS:
  void init()
  {
    WindowTest::init();
    _toasts.clear();
    _log = std::make_shared<CoreLogBuffer>();
  }

  void cleanup()
  {
    WindowTest::cleanup();
    _log.reset();
  }

  void viewerShowsEntriesWithoutEscapesInTheirColours()
  {
    _log->add(QStringLiteral("[STDERR] \x1b[31mFATAL\x1b[0m[0000] start service: error"));
    _log->add(QStringLiteral("Process stopping"));
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QVERIFY(viewer);
    QCOMPARE(viewer->model()->rowCount(), 2);
    const QModelIndex first = viewer->model()->index(0);
    QVERIFY(first.data().toString().endsWith(QLatin1String("] [STDERR] FATAL[0000] start service: error")));
    QCOMPARE(first.data(Qt::ForegroundRole).value<QColor>(), LogViewStyle::standard().standardError);
    QCOMPARE(viewer->model()->index(1).data(Qt::ForegroundRole).value<QColor>(), LogViewStyle::standard().lifecycle);
    QVERIFY(viewer->list()->isVisible());
    QVERIFY(!viewer->emptyHint()->isVisible());
  }

  void emptyLogShowsTheHintUntilEntriesCome()
  {
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QVERIFY(viewer->emptyHint()->isVisible());
    QCOMPARE(viewer->emptyHint()->text(), Texts::current().noLogsHint());
    fillLog(3);
    QTest::mouseClick(viewer->refreshButton(), Qt::LeftButton);
    QCOMPARE(viewer->model()->rowCount(), 3);
    QVERIFY(!viewer->emptyHint()->isVisible());
  }

  // A full log: new entries push old ones out at the front, and the view stays on the entries
  // the user was reading.
  void withAutoScrollOffARefreshKeepsThePlace_data()
  {
    QTest::addColumn<int>("before");
    QTest::newRow("full log") << 2000;
    QTest::newRow("log with room") << 600;
  }

  void withAutoScrollOffARefreshKeepsThePlace()
  {
    QFETCH(int, before);
    fillLog(before);
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    // A toggle to assistive technology, named after its state.
    QVERIFY(viewer->autoScrollButton()->isChecked());
    QCOMPARE(viewer->autoScrollButton()->accessibleName(), Texts::current().autoScrollOn());
    QTest::mouseClick(viewer->autoScrollButton(), Qt::LeftButton);
    QVERIFY(!viewer->autoScroll());
    QVERIFY(!viewer->autoScrollButton()->isChecked());
    QCOMPARE(viewer->autoScrollButton()->accessibleName(), Texts::current().autoScrollOff());
    QTRY_VERIFY(_toasts.contains(Texts::current().autoScrollOff()));
    QScrollBar *bar = viewer->list()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2 + 7);
    const QString reading = topEntry(viewer);
    QVERIFY(!reading.isEmpty());

    fillLog(150, QStringLiteral("[STDOUT] new "));
    QTest::mouseClick(viewer->refreshButton(), Qt::LeftButton);
    QCOMPARE(viewer->model()->rowCount(), std::min(2000, before + 150));
    QVERIFY(viewer->model()->texts().last().endsWith(QLatin1String("new 149")));
    QCOMPARE(topEntry(viewer), reading);
  }

  void withAutoScrollOnARefreshFollowsTheEnd()
  {
    fillLog(300);
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QVERIFY(viewer->autoScroll());
    QScrollBar *bar = viewer->list()->verticalScrollBar();
    bar->setValue(0);
    fillLog(40, QStringLiteral("[STDOUT] new "));
    QTest::mouseClick(viewer->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
  }

  void copyTakesTheEntriesShown()
  {
    _log->add(QStringLiteral("[STDOUT] \x1b[32mone\x1b[0m"));
    _log->add(QStringLiteral("two"));
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QTest::mouseClick(viewer->copyButton(), Qt::LeftButton);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QLatin1String("] [STDOUT] one")));
    QVERIFY(lines[1].endsWith(QLatin1String("] two")));
    QTRY_VERIFY(_toasts.contains(Texts::current().logCopied()));
  }

  // Part of the log: Ctrl+C and the context menu take the selected entries, oldest first,
  // whichever way they were selected; F2 (or a double click) opens one entry for selecting words
  // in it.
  void copyTakesTheSelection()
  {
    for (const char *line : {"alpha first", "beta second", "gamma third", "delta fourth"})
      _log->add(QString::fromLatin1(line));
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QListView *list = viewer->list();
    QTRY_COMPARE(list->model()->rowCount(), 4);
    const auto row = [list](int r) { return list->model()->index(r, 0); };
    // The third entry, then the first added with Ctrl.
    list->setFocus();
    list->selectionModel()->select(row(2), QItemSelectionModel::ClearAndSelect);
    list->selectionModel()->setCurrentIndex(row(0), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(list, QKeySequence::Copy);
    const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(copied.size(), 2);
    QVERIFY2(copied[0].endsWith(QLatin1String("alpha first")) && copied[1].endsWith(QLatin1String("gamma third")),
             qPrintable(copied.join('|')));

    // The context menu's Copy: the same, in the window's language.
    QGuiApplication::clipboard()->clear();
    const QPoint at = list->visualRect(row(0)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = _app->findChild<QMenu *>(QStringLiteral("logListMenu"))));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), Texts::current().copy());
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text().split(QLatin1Char('\n')), copied);

    // Words inside one entry.
    list->selectionModel()->setCurrentIndex(row(1), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_F2); // as a double click does
    QPlainTextEdit *entry = nullptr;
    QTRY_VERIFY((entry = list->findChild<QPlainTextEdit *>(QStringLiteral("logEntryText"))) && entry->isVisible());
    QVERIFY(entry->isReadOnly());
    QTextCursor cursor = entry->textCursor();
    const int start = int(entry->toPlainText().indexOf(QStringLiteral("beta")));
    QVERIFY(start >= 0);
    cursor.setPosition(start);
    cursor.setPosition(start + 4, QTextCursor::KeepAnchor);
    entry->setTextCursor(cursor);
    entry->setFocus();
    QTest::keySequence(entry, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));
  }

  void clearingAsksFirst_data()
  {
    QTest::addColumn<int>("answer"); // 0: OK clicked, 1: Cancel clicked, 2: Return as the dialog opens, 3: Tab to OK, keypad Enter
    QTest::addColumn<bool>("clears");
    QTest::newRow("OK clears") << 0 << true;
    QTest::newRow("Cancel keeps") << 1 << false;
    QTest::newRow("Return as it opens keeps (it opens on Cancel)") << 2 << false;
    QTest::newRow("Tab to OK and Enter clears") << 3 << true;
  }

  void clearingAsksFirst()
  {
    QFETCH(int, answer);
    QFETCH(bool, clears);
    fillLog(5);
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QTest::mouseClick(viewer->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(alertDialog());
    AppDialog *dialog = alertDialog();
    QCOMPARE(dialog->okButton()->text(), Texts::current().confirm());
    QVERIFY(!dialog->findChildren<QLabel *>().isEmpty());
    QCOMPARE(dialog->findChildren<QLabel *>().first()->text(), Texts::current().clearLogs()); // its title says what it does
    QTRY_COMPARE(QApplication::focusWidget(), dialog->cancelButton());
    if (answer == 2) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (answer == 3) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog->okButton());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    } else {
      QTest::mouseClick(answer == 0 ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
    }
    QTRY_VERIFY(!_app->overlay().topLayer());
    QTRY_COMPARE(_log->entries().size(), clears ? 0 : 5);
    QTRY_COMPARE(viewer->model()->rowCount(), clears ? 0 : 5);
    QCOMPARE(viewer->emptyHint()->isVisible(), clears);
    QTest::qWait(50);
    QCOMPARE(_toasts.contains(Texts::current().logCleared()), clears);
  }

  void reportReachesTheServiceWithIssueAndRemark()
  {
    fillLog(20);
    _log->add(QStringLiteral("[STDERR] 東京 busy"));
    const QString sentLog = _log->entries().join(QLatin1Char('\n'));
    MainWindow &app = openAt(QStringLiteral("/logViewer"));
    const std::optional<NodeData> node = app.appState().nodeLogic()->selectNode();
    const qsizetype reportsBefore = _sim->reports().size();
    LogViewerPage *viewer = page<LogViewerPage>();
    QTest::mouseClick(viewer->reportButton(), Qt::LeftButton);
    QTRY_VERIFY(reportDialog());
    ReportDialog *dialog = reportDialog();
    QCOMPARE(dialog->chips().size(), 4);
    QCOMPARE(dialog->chips()[1]->text(), Texts::current().logIssueCannotConnect());
    QTest::mouseClick(dialog->chips()[0], Qt::LeftButton);
    QTest::mouseClick(dialog->chips()[1], Qt::LeftButton); // the last choice wins
    QVERIFY(!dialog->chips()[0]->isChecked());
    dialog->remarkField()->setPlainText(QStringLiteral("  drops at night \n"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);

    QTRY_COMPARE(_sim->reports().size(), reportsBefore + 1);
    const Json report = _sim->reports().last();
    QCOMPARE(QString::fromStdString(report["remark"].get<std::string>()), QStringLiteral("无法连接；drops at night"));
    QCOMPARE(QString::fromStdString(report["logContent"].get<std::string>()), sentLog);
    QCOMPARE(QString::fromStdString(report["vpnStatus"].get<std::string>()), QStringLiteral("disconnected"));
    QCOMPARE(report.contains("lineId"), node && node->id.has_value());
    if (node && node->id) QCOMPARE(report["lineId"].get<qint64>(), *node->id);
    QTRY_VERIFY(_toasts.contains(Texts::current().reportSuccess()));
    QTRY_VERIFY(!viewer->isReporting());
  }

  void cancelSendsNothingAndShowsNothing_data()
  {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
  }

  void cancelSendsNothingAndShowsNothing()
  {
    QFETCH(bool, escape);
    fillLog(3);
    openAt(QStringLiteral("/vpnLog"));
    const int requestsBefore = _sim->requestCount(QStringLiteral("/v1/user/report_log"));
    VpnLogPage *feedback = page<VpnLogPage>();
    feedback->reportButton()->setFocus();
    QTest::keyClick(feedback->reportButton(), Qt::Key_Space);
    QTRY_VERIFY(reportDialog());
    if (escape)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
      QTest::mouseClick(reportDialog()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!feedback->isSubmitting());
    QVERIFY(!reportDialog());
    QVERIFY(feedback->reportButton()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), feedback->reportButton()); // back where it was
    QTest::qWait(50);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/report_log")), requestsBefore);
    QVERIFY(_toasts.isEmpty());
  }

  void submitWithAnEmptyLogSendsNothing()
  {
    openAt(QStringLiteral("/vpnLog"));
    const int requestsBefore = _sim->requestCount(QStringLiteral("/v1/user/report_log"));
    QTest::mouseClick(page<VpnLogPage>()->reportButton(), Qt::LeftButton);
    QTRY_VERIFY(reportDialog());
    QTest::mouseClick(reportDialog()->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(_toasts.contains(Texts::current().reportNoLog()));
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/report_log")), requestsBefore);
  }

  void aRefusedReportSaysSo()
  {
    fillLog(3);
    Fault refused;
    refused.kind = Fault::CodeMinus1;
    _sim->setFault(QStringLiteral("/v1/user/report_log"), refused);
    openAt(QStringLiteral("/vpnLog"));
    QTest::mouseClick(page<VpnLogPage>()->reportButton(), Qt::LeftButton);
    QTRY_VERIFY(reportDialog());
    QTest::mouseClick(reportDialog()->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(_toasts.contains(Texts::current().reportFailed()));
    QVERIFY(!_toasts.contains(Texts::current().reportSuccess()));
    QTRY_VERIFY(!page<VpnLogPage>()->isSubmitting());
  }

  // While the dialog is open and while the upload runs, another press of the log viewer's
  // report button (which stays enabled) opens nothing and sends nothing more.
  void aSecondReportPressIsIgnored()
  {
    fillLog(3);
    Fault slow;
    slow.kind = Fault::Delay;
    slow.delayMs = 400;
    _sim->setFault(QStringLiteral("/v1/user/report_log"), slow);
    const qsizetype reportsBefore = _sim->reports().size();
    const int requestsBefore = _sim->requestCount(QStringLiteral("/v1/user/report_log"));
    openAt(QStringLiteral("/logViewer"));
    LogViewerPage *viewer = page<LogViewerPage>();
    QTest::mouseClick(viewer->reportButton(), Qt::LeftButton);
    QTRY_VERIFY(reportDialog());
    viewer->reportButton()->click();
    QCOMPARE(_app->findChildren<ReportDialog *>().size(), 1);
    QTest::mouseClick(reportDialog()->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/user/report_log")), requestsBefore + 1);
    QVERIFY(viewer->isReporting());
    viewer->reportButton()->click();
    QVERIFY(!reportDialog());
    QTRY_VERIFY(!viewer->isReporting());
    QCOMPARE(_sim->reports().size(), reportsBefore + 1);
    QCOMPARE(_toasts.count(Texts::current().reportSuccess()), 1);
  }
};

QTEST_MAIN(TestLogPages)
#include "test_log_pages.moc"
