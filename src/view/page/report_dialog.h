#pragma once

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "ui/overlay/modal_layer.h"

class PageContext;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The feedback dialog: a hint, the four issue chips (at most one chosen), a remark of at most
// two lines and 200 characters with its counter, Cancel and Submit. Results: AppDialog's
// accepted (Submit) and rejected (Cancel), or ModalLayer::dismissed.
class ReportDialog : public ModalLayer
{
  Q_OBJECT
public:
  static constexpr int maxRemark = 200;

  explicit ReportDialog(QWidget *window);

  // Its rules in the application's sheet: the issue chips and the remark's box, on a dialog's card.
  static QString sheetRules();

  // Asks the user what went wrong and, on Submit, sends the log with the selected location
  // (from the node controller, when there is one) and the remark. Yields whether Submit was
  // pressed; the outcome of the upload is told by toasts.
  static QCoro::Task<bool> showReportDialog(PageContext &app);

  // The chosen issue's text as the service receives it; none when no chip is selected.
  std::optional<QString> chosenIssue() const;
  QString remark() const;

  const QList<QPushButton *> &chips() const { return _chips; }
  QPlainTextEdit *remarkField() const { return _remark; }
  QLabel *counter() const { return _counter; }
  QPushButton *submitButton() const { return _submit; }
  QPushButton *cancelButton() const { return _cancel; }

private:
  void _choose(int chip, bool checked);
  void _limitRemark();

  QList<QPushButton *> _chips;
  int _chosen = -1;
  QPlainTextEdit *_remark;
  QLabel *_counter;
  QPushButton *_submit;
  QPushButton *_cancel;
};
