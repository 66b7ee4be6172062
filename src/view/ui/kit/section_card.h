#pragma once

#include <QWidget>

#include "ui/kit/app_style.h"
#include "ui/kit/pressable.h"

// A white card with rounded corners and a soft shadow (AppStyle::sectionCard); optionally a
// button, with the hover and focus look of one.
class SectionCard : public QWidget, public Pressable
{
  Q_OBJECT
public:
  explicit SectionCard(const AppStyle::CardStyle &style = AppStyle::sectionCard(), bool pressable = false, QWidget *parent = nullptr);

  bool isPressable() const override { return _pressable; }
  void press() override;

signals:
  void clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  AppStyle::CardStyle _style;
  bool _pressable;
};
