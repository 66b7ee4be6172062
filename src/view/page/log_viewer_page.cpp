/*
 * Shows the core's log as a live list. The timer, the floating button and a confirmed clear lead
 * to loadLogs, which reads the log buffer into the model, swaps list and hint, and then slides to
 * the end or restores the entry that was on top, depending on _autoScroll. EntryDelegate measures
 * and paints the rows, taking heights through the model's cache, while EntryList and EntryEditor
 * handle copying. Clearing waits for an answer in a coroutine, which the page may not outlive.
 */
#include "page/log_viewer_page.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

#include "common/detached_task.h"
#include "core/core_log_buffer.h"
#include "l10n/texts.h"
#include "page/log_list_model.h"
#include "page/report_launcher.h"
#include "ui/frame/bar_style.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/spinner.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

// Ties the hint label to its colour: the constructor sets this tone and sheetRules writes the rule
// for it.
constexpr char kHintTone[] = "logHint";
constexpr int kFirstRefreshMs = 500;
constexpr int kRefreshMs = 2000;
constexpr int kScrollMs = 300;
// Shared by sizeHint and paint, so that a row is as tall as the text drawn in it. Wrapping
// anywhere also breaks a long run without spaces, which would otherwise pass the list's edge.
constexpr int kTextFlags = Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop;

// The list lays itself out on its next turn of the event loop; the viewer needs the layout at
// once to scroll to the end, or back to the entry that was on top.
//
// Copying: Ctrl+C and the context menu's Copy take every selected entry, oldest first (Qt's
// own Ctrl+C takes only the current one). Words inside one entry: a double click (or F2)
// opens it as read-only text, where the usual selection and Ctrl+C work.
class EntryList : public QListView
{
public:
  EntryList(std::function<void(const QString &)> copy, QWidget *parent) : QListView(parent), _copy(std::move(copy)) {}
  using QListView::rectForIndex;
  void layoutNow() { executeDelayedItemsLayout(); }

  QString selectedText() const
  {
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    // The selection comes in no promised order, so it is sorted by row: entry 7 clicked before
    // entry 3 is still copied after it.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex &index : rows)
      texts << index.data().toString();
    return texts.join(QLatin1Char('\n'));
  }

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    if (event->matches(QKeySequence::Copy)) {
      // With nothing selected the clipboard keeps what it holds. The event is accepted either way,
      // so Qt's own copy of the current entry does not run.
      if (const QString text = selectedText(); !text.isEmpty()) _copy(text);
      event->accept();
      return;
    }
    QListView::keyPressEvent(event);
  }

  void contextMenuEvent(QContextMenuEvent *event) override
  {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("logListMenu"));
    // popup returns at once, so the menu has to outlive this method; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(Texts::current().copy());
    copy->setEnabled(!selectedText().isEmpty());
    // Gathers the text at the click, not when the menu opens: the timer can refresh the rows while
    // the menu is up.
    connect(copy, &QAction::triggered, this, [this] { _copy(selectedText()); });
    menu->popup(event->globalPos());
  }

private:
  std::function<void(const QString &)> _copy;
};

// One entry opened for reading: its text, selectable, never changed.
class EntryEditor : public QPlainTextEdit
{
public:
  explicit EntryEditor(QWidget *parent) : QPlainTextEdit(parent)
  {
    setObjectName(QStringLiteral("logEntryText"));
    setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags of its own.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The padding comes from the sheet's LOGPAD; a document margin would add to it and shift the
    // text away from where paint drew it.
    document()->setDocumentMargin(0);
  }

protected:
  // Qt's own menu would speak English in every language.
  void contextMenuEvent(QContextMenuEvent *event) override
  {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("logEntryMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(Texts::current().copy());
    copyAction->setEnabled(textCursor().hasSelection());
    connect(copyAction, &QAction::triggered, this, &QPlainTextEdit::copy);
    menu->popup(event->globalPos());
  }
};

// One entry: wrapped to the list's width in its tone's colour, as tall as its text.
class EntryDelegate : public QStyledItemDelegate
{
public:
  // Model and style are kept by reference, so they must live as long as the delegate is used; the
  // page passes its own members.
  EntryDelegate(const LogListModel &model, const LogViewStyle &style, QListView *list)
      : QStyledItemDelegate(list), _model(model), _style(style), _list(list)
  {}

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    // The width left for text: a viewport of 400 px with 4 px padding gives 392. At least 1, since
    // a very narrow viewport would yield zero or less.
    const int width = std::max(1, _list->viewport()->width() - 2 * padding());
    const QFontMetrics metrics(option.font);
    // Measures only when the row has no height for this width yet. The rectangle is 1 << 20 px
    // tall so that it does not limit the text.
    const int height = _model.rowHeight(index.row(), width, [&metrics, width](const QString &text) {
      return metrics.boundingRect(QRect(0, 0, width, 1 << 20), kTextFlags, text).height();
    });
    // The padding goes back on, matching the inset in paint: with 4 px, a text 36 px high needs a
    // row of 44.
    return {width + 2 * padding(), height + 2 * padding()};
  }

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &) const override
  {
    auto *editor = new EntryEditor(parent);
    editor->setFont(option.font);
    return editor;
  }

  void setEditorData(QWidget *editor, const QModelIndex &index) const override
  {
    auto *text = static_cast<EntryEditor *>(editor);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, index.data(Qt::ForegroundRole).value<QColor>());
    text->setPalette(palette);
    // Setting the text resets the cursor and drops the selection, so an editor that already shows
    // this text is left alone.
    if (text->toPlainText() != index.data().toString()) text->setPlainText(index.data().toString());
  }

  void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {} // read only

  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
  {
    editor->setGeometry(option.rect);
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, _style.selection);
    painter->setFont(option.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->drawText(option.rect.adjusted(padding(), padding(), -padding(), -padding()), kTextFlags, index.data().toString());
    painter->restore();
  }

private:
  int padding() const { return Scale::w(_style.entryPadding); }

  const LogListModel &_model;
  const LogViewStyle &_style;
  QListView *_list;
};

// A white line icon of the header bar.
QIcon barIcon(const QString &name)
{
  const BarStyle bar = BarStyle::appBar();
  const int size = Scale::w(bar.iconSize);
  return QIcon(SvgIcon::pixmap(name, QSize(size, size), bar.text));
}

} // namespace

LogViewerPage::LogViewerPage(PageContext &app, const LogViewStyle &style, QWidget *parent)
    : QWidget(parent), _app(app), _style(style), _model(new LogListModel(_style, this)), _timer(new QTimer(this)),
      _scroll(new QVariantAnimation(this)), _launcher(new ReportLauncher(app, this))
{
  setObjectName(QStringLiteral("logViewerPage"));
  AppStyle::fillBackground(this, _style.background);
  const Texts &s = Texts::current();

  _appBar = new GradientAppBar(s.debugLogTitle(), nullptr, this);
  _report = _toolButton(QStringLiteral("icon_feedback"), s.reportLog());
  // A child of the report button, so it lies on top of it and is placed in the button's own
  // coordinates.
  _reportSpinner = new Spinner(_style.reportSpinnerSize, AppStyle::whiteSpinner(), _report);
  _reportSpinner->hide();
  _autoScrollButton = _toolButton(QString(), QString());
  _copy = _toolButton(QStringLiteral("icon_copy"), s.copyAllLogs());
  _clear = _toolButton(QStringLiteral("icon_clear"), s.clearLogs());
  for (QToolButton *button : {_report, _autoScrollButton, _copy, _clear})
    _appBar->addAction(button);
  _showAutoScroll();

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_appBar);

  auto *list = new EntryList([this](const QString &text) { _app.ui().setClipboard(text); }, this);
  _list = list;
  _list->setObjectName(QStringLiteral("logList"));
  _list->setAccessibleName(s.debugLogTitle());
  _list->setModel(_model);
  _list->setItemDelegate(new EntryDelegate(*_model, _style, _list));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Set before any row is measured: the cached heights depend on the width alone and would not
  // notice a later change of font.
  _list->setFont(Scale::font(mono, _style.fontSize));
  _list->setFrameShape(QFrame::NoFrame);
  _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  _list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // loadLogs and the scroll animation count in pixels; with scrolling per item the bar's value
  // would not be a pixel position.
  _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setResizeMode(QListView::Adjust);
  column->addWidget(_list, 1);

  _emptyHint = new QLabel(s.noLogsHint(), this);
  _emptyHint->setObjectName(QStringLiteral("noLogsHint"));
  _emptyHint->setAlignment(Qt::AlignCenter);
  _emptyHint->setFont(Scale::font(_style.hintFont));
  AppSheet::setTone(_emptyHint, kHintTone);
  column->addWidget(_emptyHint, 1);

  // Belongs to no layout, since it floats over the list; resizeEvent puts it in its corner.
  _refresh = new QToolButton(this);
  _refresh->setObjectName(QStringLiteral("refreshLogs"));
  _refresh->setToolTip(s.refreshLogs());
  _refresh->setAccessibleName(s.refreshLogs());
  _refresh->setCursor(Qt::PointingHandCursor);
  const int fab = Scale::w(_style.fabSize);
  _refresh->setFixedSize(fab, fab);
  _refresh->setIcon(QIcon(SvgIcon::pixmap(QStringLiteral("icon_refresh"), QSize(fab / 2, fab / 2), _style.fabSymbol)));
  _refresh->setIconSize(QSize(fab / 2, fab / 2));
  AppStyle::applyShadow(_refresh, AppStyle::cardShadow());

  _scroll->setDuration(kScrollMs);
  _scroll->setEasingCurve(QEasingCurve::OutCubic);
  connect(_scroll, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &value) { _list->verticalScrollBar()->setValue(value.toInt()); });

  connect(_report, &QToolButton::clicked, _launcher, &ReportLauncher::start);
  connect(_launcher, &ReportLauncher::reportingChanged, this, &LogViewerPage::_showReporting);
  connect(_autoScrollButton, &QToolButton::clicked, this, &LogViewerPage::_toggleAutoScroll);
  connect(_copy, &QToolButton::clicked, this, &LogViewerPage::_copyAllLogs);
  connect(_clear, &QToolButton::clicked, this, [this] { runDetached(lcUi, "clearing the log", _confirmClear()); });
  connect(_refresh, &QToolButton::clicked, this, &LogViewerPage::loadLogs);

  // The first refresh comes 500 ms after the page opens, then one every 2 s.
  _timer->setSingleShot(false);
  _timer->start(kFirstRefreshMs);
  connect(_timer, &QTimer::timeout, this, &LogViewerPage::_autoRefresh);
  // Fills the rows before the page is shown. _scrollToEnd skips a list that is not visible, so the
  // move to the end comes with a later refresh.
  loadLogs();
}

QToolButton *LogViewerPage::_toolButton(const QString &icon, const QString &tip)
{
  auto *button = new QToolButton(this);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  if (!icon.isEmpty()) button->setIcon(barIcon(icon));
  return button;
}

bool LogViewerPage::isReporting() const
{
  return _launcher->isReporting();
}

void LogViewerPage::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  const int margin = Scale::w(_style.fabMargin);
  // With a page 400 px wide, a button of 72 and a margin of 24, the button starts at x = 304.
  _refresh->move(width() - _refresh->width() - margin, height() - _refresh->height() - margin);
  _refresh->raise();
}

void LogViewerPage::_autoRefresh()
{
  _timer->setInterval(kRefreshMs);
  // Hidden under another page: nothing to show, the next turn catches up.
  if (isVisible()) loadLogs();
}

void LogViewerPage::loadLogs()
{
  auto *list = static_cast<EntryList *>(_list);
  // The entry at the top of the view and how far it is scrolled past, to keep it there.
  const QModelIndex top = _list->indexAt(QPoint(0, 0));
  // Negative when the entry is partly scrolled away: -10 means 10 px are above the view. Both
  // values are taken before the refresh, which shifts the rows.
  const int topOffset = top.isValid() ? _list->visualRect(top).top() : 0;

  const CoreLogBuffer *log = _app.coreLog();
  // Without a log the model keeps its rows and nothing counts as gone.
  const qsizetype gone = log ? _model->refresh(log->entries(), log->firstNumber()) : 0;
  const bool empty = _model->rowCount() == 0;
  _list->setVisible(!empty);
  _emptyHint->setVisible(empty);
  if (empty) return;

  // The bar's range and the rows' positions come from the layout; with the old one, a new end
  // could not be reached.
  list->layoutNow();
  if (_autoScroll) {
    _scrollToEnd();
  } else if (top.isValid()) {
    // top still holds the row number from before the refresh, so the rows that left are taken off:
    // row 8 with 3 gone is now row 5.
    const int row = int(top.row() - gone);
    // If that row now starts at 200 px and the offset is -10, the bar goes to 210 and the view
    // looks the same. A negative row means the top entry itself has left, so the view goes to the
    // oldest one.
    _list->verticalScrollBar()->setValue(row < 0 ? 0 : list->rectForIndex(_model->index(row)).top() - topOffset);
  }
}

void LogViewerPage::_scrollToEnd()
{
  if (!_list->isVisible()) return;
  QScrollBar *bar = _list->verticalScrollBar();
  // A slide still under way aims at an older end, so a new one starts from where the bar is now.
  _scroll->stop();
  if (bar->value() == bar->maximum()) return;
  _scroll->setStartValue(bar->value());
  _scroll->setEndValue(bar->maximum());
  _scroll->start();
}

void LogViewerPage::_toggleAutoScroll()
{
  // Switching on does not move the list by itself; the next loadLogs does, from the timer or the
  // refresh button.
  _autoScroll = !_autoScroll;
  _showAutoScroll();
  const Texts &s = Texts::current();
  _app.ui().toast(_autoScroll ? s.autoScrollOn() : s.autoScrollOff());
}

void LogViewerPage::_showAutoScroll()
{
  const Texts &s = Texts::current();
  // The tooltip offers the opposite of the state the icon shows; to assistive technology it is
  // a toggle, named after its state and checked while auto-scroll is on.
  _autoScrollButton->setToolTip(_autoScroll ? s.autoScrollOff() : s.autoScrollOn());
  _autoScrollButton->setCheckable(true);
  // setChecked does not emit clicked, so this cannot call _toggleAutoScroll again.
  _autoScrollButton->setChecked(_autoScroll);
  _autoScrollButton->setAccessibleName(_autoScroll ? s.autoScrollOn() : s.autoScrollOff());
  const QString icon = _autoScroll ? QStringLiteral("icon_scroll_end") : QStringLiteral("icon_scroll_stop");
  _autoScrollButton->setIcon(barIcon(icon));
}

void LogViewerPage::_copyAllLogs()
{
  // Takes the rows shown, whatever is selected; entries logged since the last refresh are not
  // among them.
  _app.ui().setClipboard(_model->texts().join(QLatin1Char('\n')));
  _app.ui().toast(Texts::current().logCopied());
}

QCoro::Task<> LogViewerPage::_confirmClear()
{
  const Texts &s = Texts::current();
  // Titled after what it does ("Clear logs"), not after its button.
  UiHost::Alert alert{s.clearLogs(), s.confirmClearLogs(), s.confirm(), s.cancel(), true, true};
  // The page can go while the alert is open, so after the co_await no member may be touched before
  // self is checked. That is why ui and log are fetched into locals first.
  QPointer<LogViewerPage> self(this);
  UiHost &ui = _app.ui();
  CoreLogBuffer *log = _app.coreLog(); // the core control's: it outlives the page
  const bool clear = co_await ui.alert(std::move(alert));
  if (!clear) co_return;
  // The log is the whole client's: it is cleared even when the page has gone meanwhile.
  if (log) log->clear();
  if (self) self->loadLogs();
  ui.toast(s.logCleared());
}

void LogViewerPage::_showReporting(bool reporting)
{
  _report->setIcon(reporting ? QIcon() : barIcon(QStringLiteral("icon_feedback")));
  // Centred at each change, as the button's size can differ from what it was in the constructor: a
  // 24 px spinner in a 48 px button goes to 12, 12.
  _reportSpinner->move((_report->width() - _reportSpinner->width()) / 2, (_report->height() - _reportSpinner->height()) / 2);
  _reportSpinner->setVisible(reporting);
}

QString LogViewerPage::sheetRules()
{
  // The rules are built from the standard style; a style passed to one page reaches only what that
  // page sets and paints itself.
  const LogViewStyle style = LogViewStyle::standard();
  // FAB is also the beginning of FABHOVER and FABROUND and stands after them: replaced first, it
  // would spoil the longer names. The radius is half the button's scaled size, 36 px for 72, which
  // makes it round.
  return AppSheet::toneRule(kHintTone, style.hint) +
         AppSheet::rule(
             QStringLiteral("QListView#logList { background: LOGBACK; border: none; }"
                            "QPlainTextEdit#logEntryText { background: LOGBACK; selection-background-color: LOGSELECT; padding: LOGPAD; }"
                            "QToolButton#refreshLogs { background: FAB; border: none; border-radius: FABROUND; }"
                            "QToolButton#refreshLogs:hover, QToolButton#refreshLogs:focus { background: FABHOVER; }"),
             {{"LOGBACK", AppStyle::css(style.background)},
              {"LOGSELECT", AppStyle::css(style.selection)},
              {"LOGPAD", AppSheet::px(style.entryPadding)},
              {"FABHOVER", AppStyle::css(style.fabHover)},
              {"FABROUND", QString::number(Scale::w(style.fabSize) / 2) + QStringLiteral("px")},
              {"FAB", AppStyle::css(style.fab)}});
}
