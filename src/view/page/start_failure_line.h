#pragma once

#include <QWidget>

#include "page/home_style.h"

class QLabel;
class QPushButton;

// The line over the connect area after a connect whose core did not start: why, in one line
// (a sentence of the client's with the core's own reason), and a press away, the core's log.
class StartFailureLine : public QWidget
{
  Q_OBJECT
public:
  explicit StartFailureLine(const HomeStyle &style, QWidget *parent = nullptr);

  void setText(const QString &text);
  QLabel *label() const { return _label; }
  QPushButton *logButton() const { return _log; }
  // As wide as the whole text and the button want.
  QSize sizeHint() const override;

Q_SIGNALS:
  void logWanted();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  // The text cut with an ellipsis to the label's width.
  void _elide();

  QString _text;
  QLabel *_label;
  QPushButton *_log;
};
