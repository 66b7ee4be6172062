/*
 * Gives assistive technology a description of a widget that is also a Pressable. install()
 * registers describe() with Qt, which calls it when it needs an object described. The resulting
 * PressableAccessible asks the control for its position() each time and turns press and toggle
 * actions into press().
 */
#include "ui/kit/pressable_accessible.h"

#include <QWidget>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/pressable.h"

namespace {

QAccessibleInterface *describe(const QString &, QObject *object)
{
  auto *widget = qobject_cast<QWidget *>(object);
  auto *control = dynamic_cast<Pressable *>(object);
  // Null leaves the object to Qt's other factories.
  if (!widget || !control) return nullptr;
  return new PressableAccessible(widget, control);
}

} // namespace

// The role is settled once, here, so a control must not gain or lose its position() later.
PressableAccessible::PressableAccessible(QWidget *widget, Pressable *control)
    : QAccessibleWidget(widget, control->position() ? QAccessible::CheckBox : QAccessible::Button), _control(control)
{}

void PressableAccessible::install()
{
  QAccessible::removeFactory(describe);
  QAccessible::installFactory(describe);
}

QAccessible::State PressableAccessible::state() const
{
  QAccessible::State state = QAccessibleWidget::state();
  // Tests that there is a position, not that it is on: a switch that is off is still checkable,
  // with checked false.
  if (const std::optional<bool> position = _control->position()) {
    state.checkable = true;
    state.checked = *position;
  }
  return state;
}

QStringList PressableAccessible::actionNames() const
{
  QStringList names;
  // A disabled control offers nothing to press, as a disabled button does.
  if (widget()->isEnabled()) {
    names << pressAction();
    if (_control->position()) names << toggleAction();
  }
  return names + QAccessibleWidget::actionNames();
}

void PressableAccessible::doAction(const QString &actionName)
{
  if (!_isPressAction(actionName)) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  // Nothing a dialog covers is pressed, whoever still holds its description.
  if (widget()->isEnabled() && !AccessibleRoles::isCovered(widget())) _control->press();
}

bool PressableAccessible::_isPressAction(const QString &actionName) const
{
  return actionName == pressAction() || (_control->position() && actionName == toggleAction());
}
