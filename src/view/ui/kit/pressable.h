#pragma once

#include <optional>

// A custom-painted control that a user presses as a button. The pointer, the keyboard (the
// Press rules) and assistive technology (PressableAccessible) all come to press(), so each of
// them does exactly what a click does.
class Pressable
{
public:
  virtual ~Pressable() = default;

  // Whether this one is a control at all: a section card is one only when made pressable.
  virtual bool isPressable() const { return true; }
  // What a click does.
  virtual void press() = 0;
  // A two-position control (the mode switch) tells its position, and assistive technology
  // sees a check box; a plain control has none and is a button.
  virtual std::optional<bool> position() const { return std::nullopt; }
};
