#pragma once

#include <QAbstractButton>

#include "ui/kit/app_style.h"

// A full-width button filled from the style's start to its end colour (the brand gradient for
// a page's main action), with its label, optionally an icon in front and a forward arrow at
// the end. Pressed by the Press rules.
class FilledButton : public QAbstractButton
{
  Q_OBJECT
public:
  FilledButton(const QString &text, const AppStyle::FilledButtonStyle &style = AppStyle::primaryButton(), QWidget *parent = nullptr);

  // An icon (SvgIcon name, tinted in the label's colour) before the label; the arrow at the end.
  void setDecorations(const QString &icon, bool forwardArrow);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppStyle::FilledButtonStyle _style;
  QString _icon;
  bool _arrow = false;
};
