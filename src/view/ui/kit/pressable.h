#pragma once

#include <optional>

// A control pressed as a button whose description Qt would get wrong, so that assistive
// technology is told of it through PressableAccessible: a custom-painted widget that cannot be a
// QAbstractButton (the connection rings: only the pointer tells the centre from the area; a
// notice), or a switch that asks its owner for the other position rather than moving itself (Qt
// describes a checkable button whose toggle action flips it unasked). The pointer, the keyboard
// and assistive technology all come to press(), so each of them does exactly what a click does.
class Pressable
{
public:
  virtual ~Pressable() = default;

  // What a click does.
  virtual void press() = 0;
  // A two-position control (the mode switch) tells its position, and assistive technology
  // sees a check box; a plain control has none and is a button.
  virtual std::optional<bool> position() const { return std::nullopt; }
};
