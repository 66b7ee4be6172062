#pragma once

#include <QAbstractButton>

// The base of a custom-painted button that sits among other content (a card, a location tile,
// a switch): QAbstractButton's pointer, focus and Space (Return and Enter are ReturnPresses'); repainted when the pointer comes and goes (Qt::WA_Hover, underMouse()). It lays out as
// a plain widget does and leaves the arrow keys to what is around it (a list scrolls on them),
// where QAbstractButton would move the focus.
class CustomButton : public QAbstractButton
{
  Q_OBJECT
public:
  explicit CustomButton(QWidget *parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent *event) override;
};
