#include "page/tap_counter.h"

TapCounter::Result TapCounter::tap(qint64 nowMs)
{
  // "More than 3 whole seconds": 3.9 s keeps the count, 4 s starts it again.
  if (_last && (nowMs - *_last) / 1000 > 3) _count = 0;
  ++_count;
  _last = nowMs;
  Result result;
  if (_count >= 5) {
    _count = 0;
    result.open = true;
    return result;
  }
  result.count = _count;
  result.remaining = _count >= 3 ? 5 - _count : 0;
  return result;
}
