#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// What presses a custom-painted control: the left button released over it, or Space, Return
// or Enter while it has the focus.
namespace Press {

inline bool isClick(const QMouseEvent *event, const QWidget *widget)
{
  return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

inline bool isActivation(const QKeyEvent *event)
{
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace Press
