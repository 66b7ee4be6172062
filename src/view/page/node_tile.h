#pragma once

#include <QPixmap>

#include "page/location_style.h"
#include "ui/kit/custom_button.h"

// One location in the locations page's list: its round flag, its name and a check mark that
// tells whether it is the selected one. A button: pressed by pointer, Space, Return and Enter.
class NodeTile : public CustomButton
{
  Q_OBJECT
public:
  NodeTile(const QString &flagKey, const QString &name, bool selected, const LocationStyle &style = LocationStyle::standard(),
           QWidget *parent = nullptr);

  QString name() const { return _name; }
  bool isSelected() const { return _selected; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  LocationStyle _style;
  QString _name;
  bool _selected;
  QPixmap _flag;
  QPixmap _check;
};
