#pragma once

#include <QString>

#include <optional>

// What a request that a person started came to, for the page that acts on it: the page shows
// the service's refusal and moves on after a success.
struct RequestOutcome
{
  bool ok = false;
  // The service refused with words of its own ("msg"), to show as they are. Absent for a
  // failure the person cannot act on (the network, a refusal the client made up).
  std::optional<QString> refusal;
};
