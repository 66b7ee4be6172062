#pragma once

#include "page/location_style.h"
#include "ui/kit/custom_button.h"
#include "ui/kit/pressable.h"

// The two-position switch of the locations page: on is smart mode (the knob shows the smart
// picture), off global mode (the gauge). A press asks for the other position (toggleRequested);
// the switch moves only when its owner sets the new value. A button to the pointer and the
// keyboard; assistive technology sees a check box, checked in smart mode (PressableAccessible:
// Qt's own description of a checkable button would flip it on the toggle action, unasked).
class SwitchKnob;

class ModeSwitch : public CustomButton, public Pressable
{
  Q_OBJECT
public:
  explicit ModeSwitch(const LocationStyle &style = LocationStyle::standard(), QWidget *parent = nullptr);

  bool isOn() const { return _on; }
  void setOn(bool on);
  QSize sizeHint() const override;
  void press() override { click(); }
  std::optional<bool> position() const override { return _on; }

Q_SIGNALS:
  void toggleRequested();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  LocationStyle _style;
  bool _on = true;
  SwitchKnob *_knob;
};
