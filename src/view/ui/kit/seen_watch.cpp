/*
 * Filters the events of a widget and of its current window, and works out from both whether the
 * widget can be seen. Each relevant event leads to _update(), which compares the result with the
 * last one and emits changed() only when it differs.
 */
#include "ui/kit/seen_watch.h"

#include <QEvent>
#include <QWidget>

SeenWatch::SeenWatch(QWidget *widget) : QObject(widget), _widget(widget)
{
  _widget->installEventFilter(this);
}

bool SeenWatch::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  if (watched == _widget && (type == QEvent::Show || type == QEvent::Hide)) {
    // The window is looked up again at each Show, because the widget may have been moved to
    // another one since.
    if (type == QEvent::Show && _widget->window() != _window) {
      if (_window) _window->removeEventFilter(this);
      _window = _widget->window();
      if (_window != _widget) _window->installEventFilter(this);
    }
    _update();
  } else if (watched == _window && (type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide)) {
    _update();
  }
  return QObject::eventFilter(watched, event);
}

void SeenWatch::_update()
{
  const QWidget *top = _widget->window();
  // Qt counts a minimised window as visible, so that case is asked for separately.
  const bool seen = _widget->isVisible() && top && top->isVisible() && !top->isMinimized();
  if (seen == _seen) return;
  _seen = seen;
  Q_EMIT changed(seen);
}
