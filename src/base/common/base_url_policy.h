#pragma once

#include <QString>
#include <QUrl>

// Which addresses the client sends its requests to. Request bodies are plain JSON and replies
// are sealed with a key every client holds, so only TLS keeps the token and passwords private
// and the line configurations genuine: a base URL must be https://. Plain http:// is taken
// only for a literal loopback address (127.0.0.0/8, ::1), where the traffic never leaves the
// machine (the local service simulator, tests).
class BaseUrlPolicy
{
public:
  static bool allows(const QUrl &url);
  static bool allows(const QString &baseUrl);
};
