// What the tunnel service reads from a client on its pipe, and the client from the service:
// frames in pieces of any size. Anything may be refused, only with the protocol's own error;
// what reads as a call or an answer reads the same once written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "core/tunnel_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  TunnelProtocol::FrameReader reader;
  // The first byte says how the bytes come: in pieces of 1 to 256.
  const qsizetype piece = size > 0 ? qsizetype(data[0]) + 1 : 1;
  try {
    for (qsizetype at = 1; at < bytes.size(); at += piece) {
      reader.append(bytes.mid(at, piece));
      while (const auto message = reader.next()) {
        try {
          const TunnelProtocol::Call call = TunnelProtocol::readCall(*message);
          const TunnelProtocol::Call again = TunnelProtocol::readCall(TunnelProtocol::message(call));
          if (again.id != call.id || again.kind != call.kind || again.configuration != call.configuration) std::abort();
        } catch (const TunnelProtocol::ProtocolError &) {
        }
        try {
          const TunnelProtocol::Answer answer = TunnelProtocol::readAnswer(*message);
          const Json written = TunnelProtocol::message(answer);
          if (TunnelProtocol::message(TunnelProtocol::readAnswer(written)).dump() != written.dump()) std::abort();
        } catch (const TunnelProtocol::ProtocolError &) {
        }
      }
    }
  } catch (const TunnelProtocol::ProtocolError &) {
  }
  return 0;
}
