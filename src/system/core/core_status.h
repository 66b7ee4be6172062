#pragma once

#include <QString>

// The connection state. The connection controller (NodeLogic) holds the one the screens show and
// writes down how it moves; the core control (NativeUtil) keeps its own core's, of which it uses
// connecting (never), connected, disconnecting and disconnected.
enum class CoreStatus {
  none,          // the controller has not yet asked for the state
  connecting,    // an attempt is under way: the countdown, the line's configuration, the core's start
  connected,     // the core has said that it runs (its started line)
  disconnecting, // a stop is under way
  disconnected,  // no core runs
  connectError,  // an attempt failed before its core started; shown like disconnected
  switching,     // connected, and an attempt for another location is under way; shown like connecting
  reconnecting,  // the tunnel dropped while the user wants it: it comes back once the network is there
};

// The value's identifier ("connected"); the log report sends it.
QString coreStatusName(CoreStatus status);
// "CoreStatus." followed by the name.
QString coreStatusText(CoreStatus status);
