#include "core/tunnel_protocol.h"

#include <QtEndian>

#include <nlohmann/json.hpp>

namespace TunnelProtocol {

namespace {

[[noreturn]] void refuse(const std::string &why)
{
  throw ProtocolError(why);
}

const Json &field(const Json &message, const char *key)
{
  static const Json none;
  const auto found = message.find(key);
  return found == message.end() ? none : *found;
}

qint64 integer(const Json &message, const char *key, bool required = true)
{
  const Json &value = field(message, key);
  if (value.is_null() && !required) return 0;
  if (!value.is_number_integer()) refuse(std::string("\"") + key + "\" is not a whole number");
  if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
    refuse(std::string("\"") + key + "\" is out of range");
  return value.get<qint64>();
}

QString text(const Json &message, const char *key, bool required = true)
{
  const Json &value = field(message, key);
  if (value.is_null() && !required) return {};
  if (!value.is_string()) refuse(std::string("\"") + key + "\" is not a string");
  return QString::fromStdString(value.get<std::string>());
}

void onlyKeys(const Json &message, std::initializer_list<const char *> keys)
{
  for (const auto &item : message.items()) {
    const std::string &key = item.key();
    if (std::find_if(keys.begin(), keys.end(), [&key](const char *k) { return key == k; }) == keys.end())
      refuse("unknown key \"" + key.substr(0, 40) + "\"");
  }
}

} // namespace

QByteArray frame(const Json &message)
{
  const std::string body = message.dump();
  QByteArray bytes(4, Qt::Uninitialized);
  qToBigEndian(quint32(body.size()), bytes.data());
  bytes.append(body.data(), qsizetype(body.size()));
  return bytes;
}

std::optional<Json> FrameReader::next()
{
  if (_buffer.size() < 4) return std::nullopt;
  const quint32 length = qFromBigEndian<quint32>(_buffer.constData());
  if (length > mostFrame) refuse("a frame of " + std::to_string(length) + " bytes is longer than the protocol allows");
  if (quint64(_buffer.size()) < 4 + quint64(length)) return std::nullopt;
  const char *begin = _buffer.constData() + 4;
  Json message;
  try {
    message = Json::parse(begin, begin + length);
  } catch (const Json::exception &) {
    refuse("a frame is not JSON");
  }
  _buffer.remove(0, 4 + qsizetype(length));
  if (!message.is_object()) refuse("a frame is not a JSON object");
  for (const auto &[key, value] : message.items()) {
    if (value.is_structured()) refuse("a frame's \"" + key.substr(0, 40) + "\" is not a plain value");
  }
  return message;
}

Json message(const Call &call)
{
  static const char *names[] = {"start", "stop", "state", "version"};
  Json m = {{"id", call.id}, {"call", names[int(call.kind)]}};
  if (call.kind == Call::Kind::start) m["configuration"] = call.configuration.toStdString();
  return m;
}

Call readCall(const Json &m)
{
  Call call;
  call.id = integer(m, "id");
  const QString kind = text(m, "call");
  if (kind == QLatin1String("start"))
    call.kind = Call::Kind::start;
  else if (kind == QLatin1String("stop"))
    call.kind = Call::Kind::stop;
  else if (kind == QLatin1String("state"))
    call.kind = Call::Kind::state;
  else if (kind == QLatin1String("version"))
    call.kind = Call::Kind::version;
  else
    refuse("unknown call \"" + kind.left(40).toStdString() + "\"");
  if (call.kind == Call::Kind::start) {
    onlyKeys(m, {"id", "call", "configuration"});
    call.configuration = text(m, "configuration").toUtf8();
  } else {
    onlyKeys(m, {"id", "call"});
  }
  return call;
}

Json message(const Answer &answer)
{
  Json m = Json::object();
  switch (answer.kind) {
  case Answer::Kind::reply:
    m["id"] = answer.id;
    if (!answer.error.isEmpty()) {
      m["error"] = answer.error.toStdString();
      m["message"] = answer.why.toStdString();
      break;
    }
    if (answer.run) m["run"] = answer.run;
    if (!answer.state.isEmpty()) m["state"] = answer.state.toStdString();
    if (!answer.serviceVersion.isEmpty()) {
      m["version"] = answer.serviceVersion.toStdString();
      m["protocol"] = answer.protocol;
    }
    break;
  case Answer::Kind::output:
    m = {{"event", "output"}, {"run", answer.run}, {"stream", answer.stream.toStdString()}, {"data", answer.data.toBase64().toStdString()}};
    break;
  case Answer::Kind::ended:
    m = {{"event", "ended"}, {"run", answer.run}, {"code", answer.code}, {"crashed", answer.crashed}};
    break;
  }
  return m;
}

Answer readAnswer(const Json &m)
{
  Answer answer;
  const QString event = text(m, "event", false);
  if (event.isEmpty()) {
    onlyKeys(m, {"id", "error", "message", "run", "state", "version", "protocol"});
    answer.id = integer(m, "id");
    answer.error = text(m, "error", false);
    answer.why = text(m, "message", false);
    if (answer.error.isEmpty() != answer.why.isEmpty()) refuse("an error comes with its message");
    const qint64 run = integer(m, "run", false);
    if (run < 0) refuse("\"run\" is negative");
    answer.run = qulonglong(run);
    answer.state = text(m, "state", false);
    answer.serviceVersion = text(m, "version", false);
    answer.protocol = int(std::clamp<qint64>(integer(m, "protocol", false), 0, std::numeric_limits<int>::max()));
    return answer;
  }
  const qint64 run = integer(m, "run");
  if (run <= 0) refuse("\"run\" counts from 1");
  answer.run = qulonglong(run);
  if (event == QLatin1String("output")) {
    onlyKeys(m, {"event", "run", "stream", "data"});
    answer.kind = Answer::Kind::output;
    answer.stream = text(m, "stream");
    if (answer.stream != QLatin1String("stdout") && answer.stream != QLatin1String("stderr")) refuse("unknown stream");
    const auto decoded = QByteArray::fromBase64Encoding(text(m, "data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) refuse("\"data\" is not base64");
    answer.data = *decoded;
  } else if (event == QLatin1String("ended")) {
    onlyKeys(m, {"event", "run", "code", "crashed"});
    answer.kind = Answer::Kind::ended;
    answer.code = int(std::clamp<qint64>(integer(m, "code"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const Json &crashed = field(m, "crashed");
    if (!crashed.is_boolean()) refuse("\"crashed\" is not true or false");
    answer.crashed = crashed.get<bool>();
  } else {
    refuse("unknown event \"" + event.left(40).toStdString() + "\"");
  }
  return answer;
}

} // namespace TunnelProtocol
