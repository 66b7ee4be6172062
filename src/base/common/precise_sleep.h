#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>

// Waits on the event loop for at least the given time. QCoro::sleepFor uses a coarse timer
// and can return a few milliseconds early; this one never does.
QCoro::Task<> preciseSleep(std::chrono::milliseconds duration);
