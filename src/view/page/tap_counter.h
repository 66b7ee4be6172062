#pragma once

#include <QtGlobal>

#include <optional>

// The hidden gesture of the home page: taps on the centre picture counted, a pause of more
// than 3 whole seconds since the last counted tap starting the count again.
class TapCounter
{
public:
  struct Result
  {
    int count = 0;      // taps counted so far, this one included (0 once the gesture completes)
    int remaining = 0;  // taps still needed; shown from the third tap on
    bool open = false;  // the fifth tap: the log viewer opens
  };

  // One tap at nowMs (milliseconds on any steady clock).
  Result tap(qint64 nowMs);

private:
  int _count = 0;
  std::optional<qint64> _last;
};
