#include "ui/kit/custom_button.h"

#include <QKeyEvent>


CustomButton::CustomButton(QWidget *parent) : QAbstractButton(parent)
{
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CustomButton::keyPressEvent(QKeyEvent *event)
{
  // Return and Enter are the application's (ReturnPresses), as for every button.
  if (event->key() == Qt::Key_Space) {
    QAbstractButton::keyPressEvent(event); // pressed on release, as every button is
  } else {
    QWidget::keyPressEvent(event);
  }
}
