#pragma once

#include <QString>

// The connection state shared by the whole client.
enum class CoreStatus {
  none,          // the controller has not yet asked for the state
  connecting,    // set by the controller while an attempt is under way
  connected,     // the core has said that it runs (its started line)
  disconnecting, // a stop is under way
  disconnected,  // no core runs
  connectError,  // an attempt failed before its core started; shown like disconnected
};

// The value's identifier ("connected"); the log report sends it.
QString coreStatusName(CoreStatus status);
// "CoreStatus." followed by the name.
QString coreStatusText(CoreStatus status);
