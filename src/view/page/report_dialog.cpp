/*
 * Builds the feedback dialog, keeps its inputs within their limits and runs a report through to
 * the closing toast. showReportDialog is the entry: it opens the dialog on the overlay host, waits
 * for a result, reads the chosen issue and the remark, and passes them with the log entries and
 * node state to LogReport. Inside the dialog, chip toggles go through _choose and edits through
 * _limitRemark, so both inputs are in order when they are read. A chip's position in _chips is
 * also its issue's position in LogReport::issues().
 */
#include "page/report_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "control/log_report.h"
#include "control/node_logic.h"
#include "core/core_log_buffer.h"
#include "l10n/texts.h"
#include "page/report_style.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/ui_host.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/dialog_style.h"
#include "ui/overlay/overlay_host.h"

ReportDialog::ReportDialog(QWidget *window) : ModalLayer(window, true)
{
  const Texts &s = Texts::current();
  const DialogStyle dialog = DialogStyle::standard();
  const ReportStyle style = ReportStyle::standard();
  setAccessibleName(s.reportLogTitle());
  setAccessibleDescription(s.reportLogHint());
  QWidget *box = card();
  AppSheet::setCard(box, AppSheet::Card::dialog);
  // The window must not be null: its width caps the card's. At a scale of 1 a window 500 wide
  // gives min(600, 500 - 40) = 460. The width is fixed before the chips are made because their
  // rows are worked out from it.
  box->setFixedWidth(std::min(Scale::w(style.width), window->width() - Scale::w(style.windowMargin)));
  auto *layout = new QVBoxLayout(box);
  const QMargins padding = Scale::margins(dialog.padding);
  layout->setContentsMargins(padding);
  layout->setSpacing(Scale::w(style.spacing));

  auto *title = new QLabel(s.reportLogTitle(), box);
  title->setObjectName(QStringLiteral("dialogTitle"));
  title->setFont(Scale::font(dialog.titleFont, QFont::DemiBold));
  layout->addWidget(title);
  auto *hint = new QLabel(s.reportLogHint(), box);
  hint->setObjectName(QStringLiteral("dialogContent"));
  hint->setFont(Scale::font(style.hintFont));
  hint->setWordWrap(true);
  layout->addWidget(hint);

  // The chips wrap over as many rows as their widths need.
  const int room = box->width() - padding.left() - padding.right();
  QList<QHBoxLayout *> rows;
  int used = 0;
  for (const LogReport::Issue &issue : LogReport::issues()) {
    const QString label = (s.*issue.label)();
    auto *chip = new QPushButton(label, box);
    chip->setObjectName(QStringLiteral("issueChip"));
    chip->setAccessibleName(label);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(Scale::font(style.chipFont));
    const int index = int(_chips.size());
    // toggled, unlike clicked, also reports the unchecking that _choose does in code. The index is
    // the list's size before this chip is appended, so the first chip gets 0.
    connect(chip, &QPushButton::toggled, this, [this, index](bool checked) { _choose(index, checked); });
    _chips << chip;
    const int width = chip->sizeHint().width();
    // used is the width taken in the current row, gaps included. With room 500, gap 12 and chips
    // of 200, 180 and 150, the second fits (200 + 12 + 180 = 392) and the third would need 554, so
    // it starts a new row. A chip wider than the room gets a row of its own.
    if (rows.isEmpty() || used + Scale::w(style.chipGap) + width > room) {
      rows << new QHBoxLayout();
      rows.last()->setSpacing(Scale::w(style.chipGap));
      layout->addLayout(rows.last());
      used = 0;
    } else {
      used += Scale::w(style.chipGap);
    }
    rows.last()->addWidget(chip);
    used += width;
  }
  for (QHBoxLayout *row : rows)
    row->addStretch();

  _remark = new QPlainTextEdit(box);
  _remark->setPlaceholderText(s.reportRemark());
  _remark->setAccessibleName(s.reportRemark());
  _remark->setFont(Scale::font(style.remarkFont));
  _remark->setTabChangesFocus(true);
  _remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _remark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two lines of text and the frame's room.
  const QFontMetrics metrics(_remark->font());
  // The font must be set before it is measured. A line spacing of 24, a document margin of 4 and a
  // frame of 1 give 48 + 8 + 2 + 2 = 60.
  _remark->setFixedHeight(2 * metrics.lineSpacing() + 2 * int(_remark->document()->documentMargin()) + 2 * _remark->frameWidth() + 2);
  connect(_remark, &QPlainTextEdit::textChanged, this, &ReportDialog::_limitRemark);
  layout->addWidget(_remark);
  _counter = new QLabel(QStringLiteral("0/%1").arg(maxRemark), box);
  _counter->setObjectName(QStringLiteral("dialogContent"));
  _counter->setFont(Scale::font(style.counterFont));
  _counter->setAlignment(Qt::AlignRight);
  layout->addWidget(_counter);

  auto *buttons = new QHBoxLayout();
  buttons->addStretch();
  _cancel = new QPushButton(s.cancel(), box);
  _submit = new QPushButton(s.reportSubmit(), box);
  _submit->setObjectName(QStringLiteral("okButton"));
  for (QPushButton *button : {_cancel, _submit}) {
    button->setAccessibleName(button->text());
    button->setFont(Scale::font(dialog.buttonFont, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button);
  }
  connect(_cancel, &QPushButton::clicked, this, [this] { finish(AppDialog::rejected); });
  connect(_submit, &QPushButton::clicked, this, [this] { finish(AppDialog::accepted); });
  layout->addLayout(buttons);
  box->adjustSize();
}

void ReportDialog::_choose(int chip, bool checked)
{
  // Unchecking clears the choice only when it concerns the chosen chip; an uncheck caused by
  // picking another chip must leave the new choice alone.
  if (!checked) {
    if (_chosen == chip) _chosen = -1;
    return;
  }
  // Set before the others are unchecked, since each setChecked(false) re-enters this method. Going
  // from chip 0 to chip 2, _chosen is already 2 when _choose(0, false) arrives, so it stays 2.
  _chosen = chip;
  for (int i = 0; i < _chips.size(); ++i) {
    if (i != chip && _chips[i]->isChecked()) _chips[i]->setChecked(false);
  }
}

void ReportDialog::_limitRemark()
{
  const QString text = _remark->toPlainText();
  if (text.size() > maxRemark) {
    // Typing or pasting past the limit keeps the first 200 characters.
    QSignalBlocker quiet(_remark);
    // The blocker keeps this from emitting textChanged and calling this method again. Setting the
    // text puts the cursor at the start, hence the move to the end.
    _remark->setPlainText(text.left(maxRemark));
    _remark->moveCursor(QTextCursor::End);
  }
  // text is still the uncut copy, so the count is capped here: after a paste of 230 the label
  // reads 200/200.
  _counter->setText(QStringLiteral("%1/%2").arg(std::min<qsizetype>(text.size(), maxRemark)).arg(maxRemark));
}

std::optional<QString> ReportDialog::chosenIssue() const
{
  if (_chosen < 0) return std::nullopt;
  // A valid index needs issues() to keep the order it had when the chips were built.
  return QString::fromUtf16(LogReport::issues()[_chosen].text);
}

QString ReportDialog::remark() const
{
  return _remark->toPlainText();
}

QCoro::Task<bool> ReportDialog::showReportDialog(PageContext &app)
{
  // The dialog can be destroyed while this coroutine is suspended; the QPointer then reads null
  // and the report is dropped as if cancelled.
  QPointer<ReportDialog> dialog = new ReportDialog(app.overlay().window());
  const int result = co_await app.overlay().open(dialog);
  if (result != AppDialog::accepted || !dialog) co_return false;
  // Both inputs are read before the upload suspends; the dialog is not touched after that.
  std::optional<QString> remark = LogReport::joinRemark(dialog->chosenIssue(), dialog->remark());
  LogReport::Line line;
  CoreStatus coreState = CoreStatus::disconnected;
  // Without a node controller the state stays disconnected, and without a selected node the line
  // keeps its default id and name.
  if (NodeLogic *node = app.nodeLogic()) {
    if (node->selectNode()) {
      line.id = node->selectNode()->id;
      line.name = node->selectNode()->name;
    }
    coreState = node->coreControlState();
  }
  QStringList entries = app.coreLog() ? app.coreLog()->entries() : QStringList();
  UiHost &ui = app.ui();
  const LogReport::Sent sent = co_await LogReport::upload(app.api(), std::move(entries), coreState, std::move(line), std::move(remark));
  // Fetched after the upload, so the toast speaks the language current at that moment.
  const Texts &s = Texts::current();
  switch (sent) {
  case LogReport::Sent::noLog:
    ui.toast(s.reportNoLog());
    break;
  case LogReport::Sent::accepted:
    ui.toast(s.reportSuccess());
    break;
  case LogReport::Sent::refused:
    ui.toast(s.reportFailed());
    break;
  }
  co_return true;
}

QString ReportDialog::sheetRules()
{
  using AppSheet::px;
  const DialogStyle dialog = DialogStyle::standard();
  const ReportStyle style = ReportStyle::standard();
  // The capitalised words are placeholders for the values in the table. The chip rules match the
  // object name issueChip given in the constructor, so the two must change together.
  return AppSheet::rule(
      QStringLiteral("DIALOG QPushButton#issueChip { color: PRIMARY; background: CARD; border: 1px solid FIELD; border-radius: CHIPROUND; "
                     "padding: CHIPY CHIPX; }"
                     "DIALOG QPushButton#issueChip:hover, DIALOG QPushButton#issueChip:focus { border-color: ACCENT; }"
                     "DIALOG QPushButton#issueChip:checked { color: ONACCENT; background: ACCENT; border-color: ACCENT; }"
                     "DIALOG QPlainTextEdit { border: 1px solid FIELD; border-radius: SMALL; color: PRIMARY; background: CARD; }"
                     "DIALOG QPlainTextEdit:focus { border-color: ACCENT; }"),
      {{"SMALL", px(dialog.smallRadius)},
       {"CHIPROUND", px(style.chipRadius)},
       {"CHIPY", px(style.chipPadY)},
       {"CHIPX", px(style.chipPadX)},
       {"PRIMARY", AppStyle::css(dialog.title)},
       {"ONACCENT", AppStyle::css(dialog.onAccent)},
       {"ACCENT", AppStyle::css(dialog.accent)},
       {"FIELD", AppStyle::css(dialog.fieldBorder)},
       {"CARD", AppStyle::css(dialog.card)},
       {"DIALOG", ModalLayer::dialogCardSelector()}});
}
