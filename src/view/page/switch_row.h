#pragma once

#include "page/switch_row_style.h"
#include "ui/kit/custom_button.h"
#include "ui/kit/pressable.h"

class QLabel;
class SwitchKnob;

// A row of the settings page that is a switch as a whole: its title, a grey line that says what
// it does, and the switch at its right end. A press asks for the other position
// (toggleRequested); the switch moves only when its owner sets the new value. A button to the
// pointer and the keyboard; assistive technology sees a check box named by the title, the grey
// line as its description (PressableAccessible).
class SwitchRow : public CustomButton, public Pressable
{
  Q_OBJECT
public:
  SwitchRow(const QString &title, const QString &detail, const SwitchRowStyle &style = SwitchRowStyle::standard(),
            QWidget *parent = nullptr);

  bool isOn() const { return _on; }
  void setOn(bool on);
  QString title() const;
  QString detail() const;
  void press() override { click(); }

  // Its rules in the application's sheet: the title and the grey line, in the standard look.
  static QString sheetRules();
  std::optional<bool> position() const override { return _on; }

Q_SIGNALS:
  void toggleRequested();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QRectF _track() const;

  SwitchRowStyle _style;
  QLabel *_title = nullptr;
  QLabel *_detail = nullptr;
  bool _on = false;
  SwitchKnob *_knob;
};
