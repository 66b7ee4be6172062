#pragma once

#include <QWidget>

#include "ui/kit/app_style.h"

class QVariantAnimation;

// A small turning arc: the "under way" look of a button. It turns only while it is visible.
class Spinner : public QWidget
{
  Q_OBJECT
public:
  // diameter in design units.
  explicit Spinner(double diameter, const AppStyle::SpinnerStyle &style = AppStyle::whiteSpinner(), QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  AppStyle::SpinnerStyle _style;
  QVariantAnimation *_turn;
};
