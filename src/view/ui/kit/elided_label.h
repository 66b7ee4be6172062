#pragma once

#include <QLabel>

// A one-line label that cuts its text with an ellipsis when it does not fit; text() stays whole.
class ElidedLabel : public QLabel
{
  Q_OBJECT
public:
  explicit ElidedLabel(QWidget *parent = nullptr);

  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
};
