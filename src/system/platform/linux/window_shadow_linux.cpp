#include "platform/window_shadow.h"

void WindowShadow::enable(quintptr)
{
  // Frameless windows get whatever the compositor gives them.
}
