#include <QtTest>

#include <QtWidgets>

#include "core/core_log_buffer.h"
#include "l10n/texts.h"
#include "page/log_list_model.h"
#include "page/log_view_style.h"
#include "page/log_viewer_page.h"
#include "page_test.h"
#include "ui/kit/app_style.h"

// The log viewer by itself, on the core's log its context keeps: the entries in their colours,
// the empty hint, where a refresh leaves the view, and what copying takes. Copied text goes to the
// clipboard through the screen (the recording one here); a word selected in one entry goes through
// the desktop's own clipboard. (The dialogs and the report: test_log_pages_window.)
class TestLogPages : public PageTest
{
  Q_OBJECT

  void fillLog(int count, const QString &prefix = QStringLiteral("[STDOUT] line "))
  {
    for (int i = 0; i < count; ++i)
      context().log.add(prefix + QString::number(i));
  }

  // The text of the entry at the top of the list's view.
  static QString topEntry(LogViewerPage *viewer) { return viewer->list()->indexAt(QPoint(0, 0)).data().toString(); }

private Q_SLOTS:
  void viewerShowsEntriesWithoutEscapesInTheirColours()
  {
    context().log.add(QStringLiteral("[STDERR] \x1b[31mFATAL\x1b[0m[0000] start service: error"));
    context().log.add(QStringLiteral("Process stopping"));
    LogViewerPage *viewer = show(new LogViewerPage(context()));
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
    LogViewerPage *viewer = show(new LogViewerPage(context()));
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
    LogViewerPage *viewer = show(new LogViewerPage(context()));
    // A toggle to assistive technology, named after its state.
    QVERIFY(viewer->autoScrollButton()->isChecked());
    QCOMPARE(viewer->autoScrollButton()->accessibleName(), Texts::current().autoScrollOn());
    QTest::mouseClick(viewer->autoScrollButton(), Qt::LeftButton);
    QVERIFY(!viewer->autoScroll());
    QVERIFY(!viewer->autoScrollButton()->isChecked());
    QCOMPARE(viewer->autoScrollButton()->accessibleName(), Texts::current().autoScrollOff());
    QTRY_VERIFY(context().host.toasts.contains(Texts::current().autoScrollOff()));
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
    LogViewerPage *viewer = show(new LogViewerPage(context()));
    QVERIFY(viewer->autoScroll());
    QScrollBar *bar = viewer->list()->verticalScrollBar();
    bar->setValue(0);
    fillLog(40, QStringLiteral("[STDOUT] new "));
    QTest::mouseClick(viewer->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
  }

  void copyTakesTheEntriesShown()
  {
    context().log.add(QStringLiteral("[STDOUT] \x1b[32mone\x1b[0m"));
    context().log.add(QStringLiteral("two"));
    LogViewerPage *viewer = show(new LogViewerPage(context()));
    QTest::mouseClick(viewer->copyButton(), Qt::LeftButton);
    const QStringList lines = context().host.clipboard.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QLatin1String("] [STDOUT] one")));
    QVERIFY(lines[1].endsWith(QLatin1String("] two")));
    QTRY_VERIFY(context().host.toasts.contains(Texts::current().logCopied()));
  }

  // Part of the log: Ctrl+C and the context menu take the selected entries, oldest first,
  // whichever way they were selected; F2 (or a double click) opens one entry for selecting words
  // in it.
  void copyTakesTheSelection()
  {
    for (const char *line : {"alpha first", "beta second", "gamma third", "delta fourth"})
      context().log.add(QString::fromLatin1(line));
    LogViewerPage *viewer = show(new LogViewerPage(context()));
    QListView *list = viewer->list();
    QTRY_COMPARE(list->model()->rowCount(), 4);
    const auto row = [list](int r) { return list->model()->index(r, 0); };
    // The third entry, then the first added with Ctrl.
    list->setFocus();
    list->selectionModel()->select(row(2), QItemSelectionModel::ClearAndSelect);
    list->selectionModel()->setCurrentIndex(row(0), QItemSelectionModel::Select);
    QTest::keySequence(list, QKeySequence::Copy);
    const QStringList copied = context().host.clipboard.split(QLatin1Char('\n'));
    QCOMPARE(copied.size(), 2);
    QVERIFY2(copied[0].endsWith(QLatin1String("alpha first")) && copied[1].endsWith(QLatin1String("gamma third")),
             qPrintable(copied.join('|')));

    // The context menu's Copy: the same, in the window's language.
    context().host.clipboard.clear();
    const QPoint at = list->visualRect(row(0)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = context().window().findChild<QMenu *>(QStringLiteral("logListMenu"))));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), Texts::current().copy());
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(context().host.clipboard.split(QLatin1Char('\n')), copied);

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
};

QTEST_MAIN(TestLogPages)
#include "test_log_pages.moc"
