#pragma once

#include <QAccessibleWidget>

class Pressable;

// What assistive technology sees of a Pressable (ui/kit/pressable.h): a button, or a check
// box with its position for a two-position one, whose press (and toggle) action does what a
// click does. Qt describes any other plain widget as a bare area whose one action is taking
// the focus: a screen reader could reach such a control but never press it.
class PressableAccessible : public QAccessibleWidget
{
public:
  PressableAccessible(QWidget *widget, Pressable *control);

  // Has Qt describe every pressable control this way. Qt keeps the first description it makes
  // of a widget, so this comes before the first window is built; a second call changes nothing.
  static void install();

  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString &actionName) override;

private:
  bool _isPressAction(const QString &actionName) const;

  Pressable *_control;
};
