/*
 * Gives a bare button its pointer and focus behaviour, then routes each key press to one of three
 * handlers.
 */
#include "ui/kit/custom_button.h"

#include <QKeyEvent>

#include "ui/kit/press.h"

CustomButton::CustomButton(QWidget *parent) : QAbstractButton(parent)
{
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CustomButton::keyPressEvent(QKeyEvent *event)
{
  // Tested before Press::isActivation, so Space never reaches the immediate click() below.
  if (event->key() == Qt::Key_Space) {
    QAbstractButton::keyPressEvent(event); // pressed on release, as every button is
  } else if (Press::isActivation(event)) {
    click();
  } else {
    QWidget::keyPressEvent(event);
  }
}
