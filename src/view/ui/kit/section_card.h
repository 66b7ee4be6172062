#pragma once

#include <QWidget>

#include "ui/kit/app_style.h"

class QPainter;

// A white card with rounded corners and a soft shadow (AppStyle::sectionCard) that holds a
// section of a page. A card that is pressed as a whole is a CardButton.
class SectionCard : public QWidget
{
  Q_OBJECT
public:
  explicit SectionCard(const AppStyle::CardStyle &style = AppStyle::sectionCard(), QWidget *parent = nullptr);

  // The card in box: lit (under the pointer or focused) a shade darker, with the focus ring
  // when focused.
  static void paint(QPainter &painter, const QRectF &box, const AppStyle::CardStyle &style, bool lit, bool focused);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppStyle::CardStyle _style;
};
