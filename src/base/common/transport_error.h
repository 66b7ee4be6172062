#pragma once

#include <QByteArray>

#include <optional>

#include "common/api_error.h"

// A request that got no usable HTTP exchange, or a status outside 200-299.
class TransportError : public ApiError
{
public:
  enum class Kind {
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    TlsCertificate, // the peer's certificate was not trusted (or the handshake failed)
    Connection,     // refused, reset, host not found, network down
    BadStatus,      // an HTTP reply with a status outside 200-299; status and body are set
    Cancelled,
    Format,   // a reply that could not be decoded
    TooLarge, // a reply over the request's size cap (announced or as it arrived)
    Refused,  // the client would not go there: plain http off this machine, a redirect to another origin
    Storage,  // the body could not be stored where it was going (a full disk)
    Other,
  };

  TransportError(Kind kind, const std::string &what, std::optional<int> status = std::nullopt, QByteArray body = {})
      : ApiError(what), kind(kind), status(status), body(std::move(body))
  {}

  // Failures that say the service address may be unreachable: they count towards the
  // base-URL check.
  bool isNetworkType() const
  {
    switch (kind) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
    case Kind::Connection:
    case Kind::TooLarge:
    case Kind::Refused:
    case Kind::Other:
      return true;
    case Kind::BadStatus:
      return status.value_or(0) >= 500;
    default:
      return false;
    }
  }

  Kind kind;
  std::optional<int> status;
  QByteArray body;
};
