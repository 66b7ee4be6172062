#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

// Stops what must not outlive the client (a connected core); given by the caller, which
// knows the connection. Empty: nothing to stop.
using StopBeforeExit = std::function<QCoro::Task<>()>;

// The quit sequence: runs stop, lets pending profile writes complete, then ends the process
// with status 0. Every error on the way is printed to standard error and does not prevent
// the exit.
QCoro::Task<> exitApp(StopBeforeExit stop = {});
