#include "http_get.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNone = INVALID_SOCKET;
void closeSocket(Socket s)
{
  closesocket(s);
}
#else
using Socket = int;
constexpr Socket kNone = -1;
void closeSocket(Socket s)
{
  ::close(s);
}
#endif

// Waits until s is readable (or writable), asking keepWaiting() every 100 ms.
bool waitFor(Socket s, bool forWriting, const std::function<bool()> &keepWaiting)
{
  for (;;) {
    if (!keepWaiting()) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tick{0, 100000};
    const int ready = ::select(int(s) + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &tick);
    if (ready > 0) return true;
  }
}

} // namespace

HttpGetResult httpGet(const std::string &url, bool directUnreachable, const std::function<bool()> &keepWaiting)
{
  HttpGetResult result;
  const std::string scheme = url.substr(0, url.find("://"));
  if (url.find("://") == std::string::npos || (scheme != "http" && scheme != "https")) {
    result.error = "unsupported protocol scheme \"" + scheme + "\"";
    return result;
  }
  const std::string rest = url.substr(scheme.size() + 3);
  const std::string hostPort = rest.substr(0, rest.find('/'));
  const std::string path = rest.find('/') == std::string::npos ? "/" : rest.substr(rest.find('/'));
  std::string host = hostPort;
  std::string port = scheme == "https" ? "443" : "80";
  if (const auto colon = hostPort.rfind(':'); colon != std::string::npos && hostPort.find(']') == std::string::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
#ifdef _WIN32
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    result.error = "lookup " + host + ": no such host";
    return result;
  }
  char numeric[64] = "?";
  ::getnameinfo(found->ai_addr, socklen_t(found->ai_addrlen), numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST);
  const std::string dialed = std::string("dial tcp ") + (found->ai_family == AF_INET6 ? "[" + std::string(numeric) + "]" : numeric) + ":" + port;
  if (directUnreachable) {
    ::freeaddrinfo(found);
    result.error = dialed + ": connect: network is unreachable";
    return result;
  }
  const Socket s = ::socket(found->ai_family, SOCK_STREAM, 0);
  const int connected = s == kNone ? -1 : ::connect(s, found->ai_addr, int(found->ai_addrlen));
  ::freeaddrinfo(found);
  if (connected != 0) {
    if (s != kNone) closeSocket(s);
    result.error = dialed + ": connect: connection refused";
    return result;
  }
  if (scheme == "https") {
    closeSocket(s);
    result.error = "the stand-in core fetches plain http:// rule sets only";
    return result;
  }
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + hostPort + "\r\nUser-Agent: sing-box\r\nConnection: close\r\n\r\n";
  ::send(s, request.data(), int(request.size()), 0);
  std::string answer;
  char buffer[16384];
  // Until the announced length has come (a server may keep the connection open), or the end.
  auto complete = [&answer] {
    const auto headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    std::string head = answer.substr(0, headEnd);
    for (char &c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return false;
    const std::size_t length = std::strtoull(head.c_str() + at + std::strlen("\r\ncontent-length:"), nullptr, 10);
    return answer.size() >= headEnd + 4 + length;
  };
  while (!complete()) {
    if (!waitFor(s, false, keepWaiting)) {
      closeSocket(s);
      result.canceled = true;
      result.error = "context canceled";
      return result;
    }
    const auto n = ::recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, std::size_t(n));
  }
  closeSocket(s);
  const auto headEnd = answer.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    result.error = "EOF";
    return result;
  }
  const std::string statusLine = answer.substr(0, answer.find("\r\n"));
  // "HTTP/1.1 404 Not Found" -> "404 Not Found"
  const std::string status = statusLine.substr(statusLine.find(' ') + 1);
  if (status.rfind("200", 0) != 0) {
    result.error = "unexpected status: " + status;
    result.errorNamesUrl = false;
    return result;
  }
  result.ok = true;
  result.body = answer.substr(headEnd + 4);
  return result;
}
