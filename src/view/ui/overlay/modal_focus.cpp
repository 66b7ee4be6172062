#include "ui/overlay/modal_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/tab_stops.h"

ModalFocus::ModalFocus(QWidget *layer) : QObject(layer), _layer(layer) {}

void ModalFocus::take(QWidget *first)
{
  if (!_active) {
    _active = true;
    QWidget *focus = _layer->window()->focusWidget();
    _before = _contains(focus) ? nullptr : focus;
    // Sees every key and focus change of the application; a filter on the window alone would
    // miss events sent straight to a widget below.
    qApp->installEventFilter(this);
    // Assistive technology reaches only the layer too.
    AccessibleRoles::setCovering(_layer, true);
  }
  (first ? first : _layer)->setFocus(Qt::OtherFocusReason);
}

void ModalFocus::release()
{
  if (!_active) return;
  _active = false;
  qApp->removeEventFilter(this);
  AccessibleRoles::setCovering(_layer, false);
  QWidget *focus = _layer->window()->focusWidget();
  if (focus && !_contains(focus)) return; // another layer or the user put it elsewhere
  if (_before && _before->isVisible() && _before->isEnabled()) {
    _before->setFocus(Qt::OtherFocusReason);
  } else if (focus) {
    // Its widget is gone (a language change rebuilds the page): no focus rather than whatever
    // neighbour Qt would pick when the layer hides; Tab starts again from the top.
    focus->clearFocus();
  }
}

bool ModalFocus::_contains(const QWidget *widget) const
{
  return widget && (widget == _layer || _layer->isAncestorOf(widget));
}

bool ModalFocus::_isTopmost() const
{
  // A guarding layer is marked as covering its window while it guards: the one on top of those.
  return AccessibleRoles::coveringLayer(_layer) == _layer;
}

bool ModalFocus::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::FocusIn) return false;
  if (!watched->isWidgetType()) return false;
  auto *target = static_cast<QWidget *>(watched);
  if (target->window() != _layer->window() || !_isTopmost()) return false;
  if (!_contains(target)) {
    // Something below took the focus (a program's setFocus): hand it back once that is done.
    if (type == QEvent::FocusIn) QMetaObject::invokeMethod(this, &ModalFocus::_refocus, Qt::QueuedConnection);
    return type != QEvent::FocusIn;
  }
  if (type == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      _cycle(target, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return false;
}

void ModalFocus::_cycle(QWidget *from, bool forward)
{
  const QList<QWidget *> stops = tabStops(_layer);
  if (stops.isEmpty()) {
    _layer->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return;
  }
  const qsizetype at = stops.indexOf(from);
  const qsizetype count = stops.size();
  const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
  stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void ModalFocus::_refocus()
{
  if (!_active || _contains(_layer->window()->focusWidget())) return;
  const QList<QWidget *> stops = tabStops(_layer);
  (stops.isEmpty() ? _layer : stops.first())->setFocus(Qt::OtherFocusReason);
}
