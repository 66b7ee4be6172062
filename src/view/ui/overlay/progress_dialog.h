#pragma once

#include <QString>

#include "ui/overlay/modal_layer.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A dialog that shows work under way (a download): a title, a progress bar and, when the work can
// be stopped, Cancel. A click outside never closes it; Escape does what Cancel does. Its owner
// closes it with finish(done); Cancel ends it with cancelled.
class ProgressDialog : public ModalLayer
{
  Q_OBJECT
public:
  static constexpr int done = 1;
  static constexpr int cancelled = 0;

  // cancelText empty: no Cancel (a forced update).
  ProgressDialog(QWidget *window, const QString &title, const QString &cancelText);
  // The bar's rules in the application's sheet.
  static QString sheetRules();

  // done of total; total <= 0: under way, how far unknown.
  void setProgress(qint64 done, qint64 total);

  QProgressBar *bar() const { return _bar; }
  QPushButton *cancelButton() const { return _cancel; }

protected:
  QWidget *initialFocus() const override;
  std::optional<int> escapeResult() const override;

private:
  QProgressBar *_bar;
  QPushButton *_cancel = nullptr;
};
