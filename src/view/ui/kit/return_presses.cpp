#include "ui/kit/return_presses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

void ReturnPresses::install(QCoreApplication &app)
{
  static ReturnPresses *installed = nullptr;
  if (installed) return;
  installed = new ReturnPresses(&app);
  app.installEventFilter(installed);
}

bool ReturnPresses::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() != QEvent::KeyPress) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier) return false;
  auto *button = qobject_cast<QAbstractButton *>(watched);
  // The button the key was sent to (the focus widget, as keys go): a filter on the application
  // sees the event before the widget does.
  if (!button || !button->isEnabled()) return false;
  if (!key->isAutoRepeat()) button->click();
  return true;
}
