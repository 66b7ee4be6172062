#pragma once

#include <QKeyEvent>

// What presses a control from the keyboard: Space, Return or Enter while it has the focus.
// QAbstractButton takes Space itself; the other two are ours.
namespace Press {

inline bool isActivation(const QKeyEvent *event)
{
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace Press
