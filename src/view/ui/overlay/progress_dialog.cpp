/*
 * Builds a modal card with a title, a bar and, for a non-empty cancelText, a Cancel button.
 * Whether _cancel exists decides the rest: where the focus starts and whether Escape has a result.
 * The owner feeds setProgress() with byte counts, which become per mille on the bar and a
 * percentage in its text.
 */
#include "ui/overlay/progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/overlay/dialog_style.h"

// The selector matches the objectName the constructor gives the bar; change both together.
QString ProgressDialog::sheetRules()
{
  using AppSheet::px;
  return AppSheet::rule(QStringLiteral("QProgressBar#progressBar { border: none; border-radius: ROUND; background: TRACK; color: TEXT;"
                                       " text-align: center; min-height: HEIGHT; }"
                                       "QProgressBar#progressBar::chunk { border-radius: ROUND; background: FILL; }"),
                        {{"ROUND", px(10)},
                         {"TRACK", AppStyle::css(AppStyle::divider)},
                         {"TEXT", AppStyle::css(AppStyle::textPrimary)},
                         {"HEIGHT", px(28)},
                         {"FILL", AppStyle::css(AppStyle::brandEnd)}});
}

ProgressDialog::ProgressDialog(QWidget *window, const QString &title, const QString &cancelText) : ModalLayer(window, false)
{
  const DialogStyle style = DialogStyle::standard();
  setAccessibleName(title);
  QWidget *box = card();
  AppSheet::setCard(box, AppSheet::Card::dialog);
  box->setFixedWidth(Scale::w(560));
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(Scale::margins(style.padding));
  layout->setSpacing(Scale::w(18));

  auto *heading = new QLabel(title, box);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setFont(Scale::font(style.titleFont, QFont::DemiBold));
  heading->setWordWrap(true);
  layout->addWidget(heading);

  _bar = new QProgressBar(box);
  _bar->setObjectName(QStringLiteral("progressBar"));
  _bar->setAccessibleName(title);
  _bar->setRange(0, 0); // how far is unknown until the first figures
  _bar->setFont(Scale::font(20));
  // Without Cancel the bar is what the focus rests on, so that a reader reads how far it is.
  _bar->setFocusPolicy(Qt::TabFocus);
  layout->addWidget(_bar);

  if (!cancelText.isEmpty()) {
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = new QPushButton(cancelText, box);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setAccessibleName(cancelText);
    _cancel->setFont(Scale::font(style.buttonFont, QFont::Medium));
    _cancel->setCursor(Qt::PointingHandCursor);
    connect(_cancel, &QPushButton::clicked, this, [this] { finish(cancelled); });
    buttons->addWidget(_cancel);
    layout->addLayout(buttons);
  }
  box->adjustSize();
}

// 3 of 4 MB gives 750 per mille and the text 75%. A count beyond total is held at 1000. After
// figures were shown, total <= 0 puts the bar back to the unknown state.
void ProgressDialog::setProgress(qint64 doneBytes, qint64 total)
{
  if (total <= 0) {
    _bar->setRange(0, 0);
    return;
  }
  // A bar counts in int: per mille is fine enough and never overflows.
  _bar->setRange(0, 1000);
  _bar->setValue(int(std::clamp<qint64>(doneBytes * 1000 / total, 0, 1000)));
  // Integer division rounds down: 999 still reads 99%, so 100% appears only when all bytes are in.
  _bar->setFormat(QStringLiteral("%1%").arg(_bar->value() / 10));
}

QWidget *ProgressDialog::initialFocus() const
{
  return _cancel ? static_cast<QWidget *>(_cancel) : _bar;
}

// nullopt means that Escape has no result to end the dialog with, as there is no Cancel whose
// answer it could give.
std::optional<int> ProgressDialog::escapeResult() const
{
  if (_cancel) return cancelled;
  return std::nullopt;
}
