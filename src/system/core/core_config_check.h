#pragma once

#include <QString>

#include <stdexcept>

#include "json/json_fwd.h"

// A configuration the tunnel's privileged side will not run.
class CoreConfigRefused : public std::runtime_error
{
public:
  // where: the item, as a path into the configuration ("inbounds[1].listen"); why: what is wrong.
  CoreConfigRefused(const std::string &where, const std::string &why)
      : std::runtime_error("the tunnel's configuration is refused: " + where + ": " + why), _where(QString::fromStdString(where))
  {}
  const QString &where() const { return _where; }

private:
  QString _where;
};

// What a core with the tunnel's privilege may be given. The core runs as another user than the
// client (root, or the system account), so a configuration is read as outside input: it holds
// only what the service's lines and the client's own additions use (the tun inbound, local
// inbounds on the loopback, proxy outbounds, DNS, routing, the three local rule sets and remote
// ones over https, the control interface on the loopback behind a secret), and nothing that
// reads or writes a file of the privileged side's choosing or listens beyond this computer.
// Anything else is refused, named by its place. The core's own decoder refuses unknown keys
// inside the objects this leaves open (an outbound's TLS, a transport).
class CoreConfigCheck
{
public:
  CoreConfigCheck() = delete;

  struct Policy
  {
    // Where the privileged side keeps its own copies of the local rule sets ("geoip-private",
    // "geoip-cn", "geosite-cn"): a local rule set is one of those, and is read from there.
    QString ruleSetFolder;
    // Whether the core may point the desktop's proxy at itself ("set_system_proxy"): only a core
    // that runs as the user whose desktop it is.
    bool coreSetsSystemProxy = false;
  };

  // The configuration as the core gets it (its local rule sets read from the policy's folder).
  // Throws CoreConfigRefused.
  static Json checked(Json configuration, const Policy &policy);
  // The same from text: text that is not one JSON object, or nests too deep, is refused too.
  static Json checked(const QByteArray &text, const Policy &policy);
};
