#include "ui/kit/accessible_roles.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include "ui/kit/pressable.h"

namespace {

constexpr const char *kRole = "velkaAccessibleRole";
constexpr const char *kChoice = "velkaAccessibleChoice";
constexpr const char *kChosen = "velkaAccessibleChosen";
constexpr const char *kToggle = "velkaAccessibleToggle";
constexpr const char *kCovering = "velkaAccessibleCovering";
// Parts of a window that stay reachable under a covering layer (the live region of announcements).
constexpr const char *kAboveCover = "velkaAccessibleAboveCover";

void tellState(QWidget *widget, void (*mark)(QAccessible::State &))
{
  QAccessible::State changed;
  mark(changed);
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

// What marks a description as one of these (rather than one Qt made before the role was given).
struct Ours
{
  virtual ~Ours() = default;
  // Whether the description still says what the widget was marked as.
  virtual bool fits() const = 0;
};

// A widget Qt would describe as a bare filler, described with the role it was given.
class RoleAccessible : public QAccessibleWidget, public Ours
{
public:
  RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  bool fits() const override { return widget()->property(kRole).toInt() == int(role()); }
};

// The window: a frame. While a layer covers it only that layer (and the live region) are its
// children, so a screen reader cannot walk to, or press, what the dialog covers.
class WindowAccessible : public QAccessibleWidget, public Ours
{
public:
  explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}
  bool fits() const override { return true; }

  int childCount() const override { return int(_reachable().size()); }

  QAccessibleInterface *child(int index) const override
  {
    const QList<QAccessibleInterface *> reachable = _reachable();
    return index >= 0 && index < reachable.size() ? reachable[index] : nullptr;
  }

  int indexOfChild(const QAccessibleInterface *child) const override { return int(_reachable().indexOf(child)); }

private:
  QList<QAccessibleInterface *> _reachable() const
  {
    QList<QAccessibleInterface *> all;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      if (QAccessibleInterface *part = QAccessibleWidget::child(i)) all << part;
    }
    const QWidget *layer = AccessibleRoles::coveringLayer(widget());
    if (!layer) return all;
    QList<QAccessibleInterface *> reachable;
    for (QAccessibleInterface *part : all) {
      const QObject *object = part->object();
      if (object == layer || (object && object->property(kAboveCover).toBool())) reachable << part;
    }
    return reachable;
  }
};

// Every button of the window: Qt's own description of a button presses it whenever asked, a
// dialog above it or not, and knows no state beyond checked. This one presses only what no
// dialog covers, and also tells a state of its own where it has one: chosen among others (a
// radio button, a page tab) or a toggle showing its position. Pressing it is a click.
class ButtonAccessible : public QAccessibleWidget, public Ours
{
public:
  enum class Kind { plain, toggle, choice };

  ButtonAccessible(QAbstractButton *button, Kind kind, QAccessible::Role role) : QAccessibleWidget(button, role), _kind(kind) {}

  static Kind kindOf(const QAbstractButton *button)
  {
    if (button->property(kToggle).isValid()) return Kind::toggle;
    if (button->property(kChoice).isValid()) return Kind::choice;
    return Kind::plain;
  }
  bool fits() const override
  {
    return kindOf(_button()) == _kind && (_kind != Kind::choice || _button()->property(kChoice).toInt() == int(role()));
  }

  QString text(QAccessible::Text t) const override
  {
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) text = _button()->text().remove(QLatin1Char('&'));
    return text;
  }

  QAccessible::State state() const override
  {
    QAccessible::State state = QAccessibleWidget::state();
    if (_kind == Kind::plain) {
      state.checkable = _button()->isCheckable();
      state.checked = _button()->isChecked();
      if (auto *push = qobject_cast<const QPushButton *>(_button())) state.defaultButton = push->isDefault();
      return state;
    }
    const bool on = _button()->property(_kind == Kind::toggle ? kToggle : kChosen).toBool();
    if (role() == QAccessible::PageTab) {
      state.selectable = true;
      state.selected = on;
    } else {
      state.checkable = true;
      state.checked = on;
    }
    return state;
  }

  QStringList actionNames() const override
  {
    QStringList names;
    if (_button()->isEnabled()) {
      names << pressAction();
      const bool toggles = _kind == Kind::plain ? _button()->isCheckable() : role() != QAccessible::PageTab;
      if (toggles) names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString &action) override
  {
    if (action != pressAction() && action != toggleAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    if (_button()->isEnabled() && !AccessibleRoles::isCovered(_button())) _button()->click();
  }

private:
  QAbstractButton *_button() const { return static_cast<QAbstractButton *>(widget()); }

  Kind _kind;
};

// Qt may have described a button already while it was being made (its text, its name): a
// description made before the button had its role is dropped, so that the next one has it.
void describeAnew(QWidget *widget)
{
  QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
  const auto *ours = dynamic_cast<const Ours *>(made);
  if (made && (!ours || !ours->fits())) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface *describe(const QString &, QObject *object)
{
  auto *widget = qobject_cast<QWidget *>(object);
  if (!widget) return nullptr;
  if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
    using Kind = ButtonAccessible::Kind;
    switch (ButtonAccessible::kindOf(button)) {
    case Kind::toggle:
      return new ButtonAccessible(button, Kind::toggle, QAccessible::Button);
    case Kind::choice:
      return new ButtonAccessible(button, Kind::choice, QAccessible::Role(button->property(kChoice).toInt()));
    case Kind::plain:
      // A custom control is described through its press() (ui/kit/pressable_accessible.h).
      if (!dynamic_cast<Pressable *>(button)) return new ButtonAccessible(button, Kind::plain, QAccessible::Button);
    }
  }
  const QVariant role = widget->property(kRole);
  if (!role.isValid()) return nullptr;
  if (role.toInt() == QAccessible::Window) return new WindowAccessible(widget);
  return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
}

} // namespace

namespace AccessibleRoles {

void install()
{
  QAccessible::removeFactory(describe);
  QAccessible::installFactory(describe);
}

void setRole(QWidget *widget, QAccessible::Role role)
{
  widget->setProperty(kRole, int(role));
  describeAnew(widget);
  if (role == QAccessible::AlertMessage) widget->setProperty(kAboveCover, true);
}

void setChoice(QWidget *button, QAccessible::Role role, bool chosen)
{
  const bool known = button->property(kChosen).isValid();
  const bool was = button->property(kChosen).toBool();
  button->setProperty(kChoice, int(role));
  button->setProperty(kChosen, chosen);
  if (!known) describeAnew(button);
  if (known && was != chosen) {
    tellState(
        button, role == QAccessible::PageTab ? +[](QAccessible::State &s) { s.selected = true; }
                                             : +[](QAccessible::State &s) { s.checked = true; });
  }
}

void setToggle(QWidget *button, bool on)
{
  const QVariant was = button->property(kToggle);
  button->setProperty(kToggle, on);
  if (!was.isValid()) describeAnew(button);
  if (was.isValid() && was.toBool() != on) tellState(button, [](QAccessible::State &s) { s.checked = true; });
}

void setCovering(QWidget *layer, bool covering)
{
  if (layer->property(kCovering).toBool() == covering) return;
  layer->setProperty(kCovering, covering);
  QAccessibleEvent event(layer->window(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

QWidget *coveringLayer(const QWidget *widget)
{
  if (!widget) return nullptr;
  const QWidget *window = widget->window();
  // A window's children are in stacking order: the last one is on top.
  const QObjectList &parts = window->children();
  for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
    auto *part = qobject_cast<QWidget *>(*it);
    if (part && !part->isHidden() && part->property(kCovering).toBool()) return part;
  }
  return nullptr;
}

bool isCovered(const QWidget *widget)
{
  const QWidget *layer = coveringLayer(widget);
  if (!layer || widget == layer || layer->isAncestorOf(widget)) return false;
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    if (w->property(kAboveCover).toBool()) return false;
  }
  return true;
}

} // namespace AccessibleRoles
