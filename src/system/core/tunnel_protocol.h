#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

#include "json/json_fwd.h"

// What the client and the tunnel service say over the service's pipe (Windows: a named pipe;
// the tests and a development run on Linux: a local socket). Each message is a frame: its length
// as four bytes, big-endian, then that many bytes of a JSON object whose values are scalars.
//
//   client:  {"id":1,"call":"start","configuration":"<the configuration's text>"}
//            {"id":2,"call":"stop"}   {"id":3,"call":"state"}   {"id":4,"call":"version"}
//   service: {"id":1,"run":7}                               a start's reply: the run's number
//            {"id":2}   {"id":3,"state":"idle"}   {"id":4,"version":"1.4.0","protocol":1}
//            {"id":1,"error":"refused","message":"..."}     any call refused or failed
//            {"event":"output","run":7,"stream":"stderr","data":"<base64>"}
//            {"event":"ended","run":7,"code":0,"crashed":false}
//
// Replies carry the id of their call; a start's reply comes once the core runs, and other calls
// may be answered meanwhile. The errors are "refused" (the configuration), "not-authorized",
// "busy", "failed" and "protocol" (a frame that is not this protocol; the service then closes).
namespace TunnelProtocol {

// The protocol's version: the service answers "version" with it, and a client that speaks
// another does not start a tunnel through it.
inline constexpr int version = 1;
// A configuration may be 4 MB; as a JSON string it may grow by its escapes.
inline constexpr quint32 mostFrame = 9 * 1024 * 1024;

class ProtocolError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

QByteArray frame(const Json &message);

// Reads frames as the bytes come, in pieces of any size.
class FrameReader
{
public:
  void append(const QByteArray &bytes) { _buffer += bytes; }
  // The next whole message, or none while its bytes are still coming. Throws ProtocolError for
  // a frame that is too long, not JSON, or not an object of scalars; the reader is then done.
  std::optional<Json> next();

private:
  QByteArray _buffer;
};

struct Call
{
  enum class Kind { start, stop, state, version };
  qint64 id = 0;
  Kind kind = Kind::state;
  QByteArray configuration; // start
};

Json message(const Call &call);
// Throws ProtocolError for a message that is not a call.
Call readCall(const Json &message);

struct Answer
{
  enum class Kind { reply, output, ended };
  Kind kind = Kind::reply;
  qint64 id = 0;          // reply
  QString error;          // reply: empty when it went well
  QString why;            // reply: the error's message
  qulonglong run = 0;     // a start's reply, output, ended
  QString state;          // state's reply
  QString serviceVersion; // version's reply
  int protocol = 0;       // version's reply
  QString stream;         // output: "stdout" or "stderr"
  QByteArray data;        // output
  int code = 0;           // ended
  bool crashed = false;   // ended
};

Json message(const Answer &answer);
// Throws ProtocolError for a message that is not an answer.
Answer readAnswer(const Json &message);

} // namespace TunnelProtocol
