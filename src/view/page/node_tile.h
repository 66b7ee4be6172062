#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/kit/app_style.h"
#include "ui/kit/pressable.h"

// One location in the locations page's list: its round flag, its name and a check mark that
// tells whether it is the selected one. Pressable by pointer, Space and Return.
class NodeTile : public QWidget, public Pressable
{
  Q_OBJECT
public:
  NodeTile(const QString &flagKey, const QString &name, bool selected, const AppStyle::LocationStyle &style = AppStyle::locations(),
           QWidget *parent = nullptr);

  QString name() const { return _name; }
  bool isSelected() const { return _selected; }
  QSize sizeHint() const override;
  void press() override { Q_EMIT clicked(); }

Q_SIGNALS:
  void clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  AppStyle::LocationStyle _style;
  QString _name;
  bool _selected;
  QPixmap _flag;
  QPixmap _check;
};
