#pragma once

#include <functional>
#include <string>

// A plain-HTTP GET as the core makes it for a remote rule set: the answer, or what went wrong in
// the core's words ("dial tcp 127.0.0.1:18080: connect: connection refused", "unexpected status:
// 404 Not Found"). It waits as long as keepWaiting() says so (asked about every 100 ms): the core
// gives a server that accepts and never answers no limit of its own.
struct HttpGetResult
{
  bool ok = false;
  bool canceled = false; // keepWaiting() said no
  std::string body;
  std::string error; // after "Get \"URL\": " where the core puts that, else as it stands
  bool errorNamesUrl = true;
};

HttpGetResult httpGet(const std::string &url, bool directUnreachable, const std::function<bool()> &keepWaiting);
