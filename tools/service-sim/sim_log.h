#pragma once

#include <QLoggingCategory>

// The simulator's own lines (velka.sim): start-up at info, one debug line per request,
// a warning for every request the service would not read.
Q_DECLARE_LOGGING_CATEGORY(lcSim)
