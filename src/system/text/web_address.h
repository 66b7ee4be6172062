#pragma once

#include <QUrl>

// Which addresses the client hands to the browser.
class WebAddress
{
public:
  // A valid http or https address with a host. Addresses from the service reach the browser
  // only then: another scheme could start a program.
  static bool isWeb(const QUrl &url);
};
