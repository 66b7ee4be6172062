#pragma once

#include <qcoro/qcorotask.h>

// The quit sequence: stops a connected core, then ends the process with status 0. Every
// error on the way is printed to standard error and does not prevent the exit.
QCoro::Task<> exitApp();
