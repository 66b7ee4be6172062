/*
 * Takes no announcements here: both arguments are ignored and nothing is spoken.
 */
#include "platform/screen_reader.h"

bool ScreenReader::announce(quintptr, const QString &)
{
  return false;
}
