#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "ui/frame/menu_item_style.h"

// One item of the menu column: a rounded row with the white icon in a small rounded square,
// then the text. Selected: stronger background, white bold text; otherwise a weaker
// background and slightly translucent semi-bold text. The messages item can carry a red dot.
class MenuItemView : public QAbstractButton
{
  Q_OBJECT
public:
  MenuItemView(const QString &type, const QString &text, const QString &image, bool selected,
               const MenuItemStyle &style = MenuItemStyle::standard(), QWidget *parent = nullptr);

  QString type() const { return _type; }
  bool isSelected() const { return _selected; }
  void setDot(bool dot);
  bool hasDot() const { return _dot; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  MenuItemStyle _style;
  QString _type;
  QPixmap _icon;
  bool _selected;
  bool _dot = false;
};
