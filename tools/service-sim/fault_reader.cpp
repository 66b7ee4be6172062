/*
 * Turns a fault written as text into a path and a Fault, from either a command-line option or a
 * JSON object. Both readers look the kind up in one table, fill in the fields that were given and
 * leave the range checks to checkFault(), so the two forms obey the same limits. A failure returns
 * nullopt and puts its reason in error, which is written without a null check, so callers must
 * pass a real string.
 */
#include "fault_reader.h"

#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

using Fault = ServiceSimulator::Fault;

// Read in both directions by kindName() and kindFromName(). A kind without a row here has an empty
// name and cannot be read from text.
const std::pair<Fault::Kind, const char *> kKinds[] = {
    {Fault::Delay, "delay"},          {Fault::Hang, "hang"},       {Fault::Close, "close"},     {Fault::Status, "status"},
    {Fault::PlainJson, "plain-json"}, {Fault::Garbage, "garbage"}, {Fault::Code401, "code401"}, {Fault::CodeMinus1, "code-1"}, {Fault::Refusal, "refusal"}, {Fault::Body, "body"},
    {Fault::Truncated, "truncated"}, {Fault::Huge, "huge"}, {Fault::HugeStream, "huge-stream"}, {Fault::Trickle, "trickle"},
    {Fault::Redirect, "redirect"},
};

// The argument rules shared by both forms.
bool checkFault(const QString &path, const Fault &fault, QString *error)
{
  if (!path.startsWith(QLatin1Char('/'))) {
    *error = QStringLiteral("the path must start with \"/\": \"%1\"").arg(path);
    return false;
  }
  if (fault.kind == Fault::Status && (fault.status < 200 || fault.status > 599)) {
    *error = QStringLiteral("status needs an HTTP status from 200 to 599, not %1").arg(fault.status);
    return false;
  }
  if (fault.kind == Fault::Delay && fault.delayMs < 0) {
    *error = QStringLiteral("delay needs a number of milliseconds");
    return false;
  }
  if (fault.kind == Fault::Redirect && !QUrl(fault.msg).isValid()) {
    *error = QStringLiteral("redirect needs its Location, an absolute address, as \"msg\"");
    return false;
  }
  // Status 0 passes as "none given"; otherwise 302 is accepted and 200 refused.
  if (fault.kind == Fault::Redirect && fault.status != 0 && (fault.status < 300 || fault.status > 399)) {
    *error = QStringLiteral("a redirect's status is from 300 to 399, not %1").arg(fault.status);
    return false;
  }
  // The option form allows only digits after the x, so an explicit -1 can come only from JSON; x0
  // matches the pattern and is refused here.
  if (fault.count == 0 || fault.count < -1) {
    *error = QStringLiteral("the count must be a positive number (or -1: until cleared)");
    return false;
  }
  return true;
}

} // namespace

QString FaultReader::kindName(Fault::Kind kind)
{
  for (const auto &[k, name] : kKinds) {
    if (k == kind) return QString::fromLatin1(name);
  }
  return {};
}

std::optional<Fault::Kind> FaultReader::kindFromName(const QString &name)
{
  for (const auto &[k, n] : kKinds) {
    if (name == QLatin1String(n)) return k;
  }
  return std::nullopt;
}

std::optional<FaultReader::Parsed> FaultReader::fromOption(const QString &text, QString *error)
{
  // The first "=" ends the path, so a redirect's address may contain more of them, but a path
  // cannot contain one.
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  if (eq < 0) {
    *error = QStringLiteral("\"%1\" is not PATH=KIND[:ARG][xCOUNT]").arg(text);
    return std::nullopt;
  }
  // The argument matches as little as it can, which leaves a trailing count to the last group:
  // "delay:3000x2" gives 3000 and 2. The end anchor makes "huge-stream" match whole although
  // "huge" is tried first. Refusal, body and truncated are not listed, so only JSON can ask for
  // them.
  static const QRegularExpression pattern(
      QStringLiteral("^(delay|hang|close|status|plain-json|garbage|code401|code-1|trickle|huge|huge-stream|redirect)(?::(\\S+?))?(?:x(\\d+))?$"));
  const QString right = text.mid(eq + 1);
  const QRegularExpressionMatch m = pattern.match(right);
  if (!m.hasMatch()) {
    *error = QStringLiteral("\"%1\" is not KIND[:ARG][xCOUNT] with a known kind").arg(right);
    return std::nullopt;
  }
  Parsed parsed;
  parsed.path = text.left(eq);
  // The dereference relies on each name in the pattern having a row in kKinds; a name added only
  // to the pattern would break it.
  parsed.fault.kind = *kindFromName(m.captured(1));
  const bool hasArg = m.hasCaptured(2) && !m.captured(2).isEmpty();
  const bool wantsArg = parsed.fault.kind == Fault::Delay || parsed.fault.kind == Fault::Status || parsed.fault.kind == Fault::Redirect;
  const bool mayHaveArg = wantsArg || parsed.fault.kind == Fault::Trickle;
  // A given argument must be allowed, and a missing one must not be required: "hang:5" and a bare
  // "delay" fail, while trickle passes either way.
  if (hasArg ? !mayHaveArg : wantsArg) {
    *error = wantsArg ? QStringLiteral("%1 needs an argument (%1:N)").arg(m.captured(1))
                      : QStringLiteral("%1 takes no argument").arg(m.captured(1));
    return std::nullopt;
  }
  const bool numeric = parsed.fault.kind != Fault::Redirect;
  bool isNumber = true;
  // Only the flag matters here. It also turns false for digits too large for an int, so these are
  // refused rather than read as 0 below.
  if (hasArg && numeric) m.captured(2).toInt(&isNumber);
  if (!isNumber) {
    *error = QStringLiteral("%1 takes a number (%1:N)").arg(m.captured(1));
    return std::nullopt;
  }
  // A bare trickle has an empty capture, which reads as a delayMs of 0.
  if (parsed.fault.kind == Fault::Delay || parsed.fault.kind == Fault::Trickle) parsed.fault.delayMs = m.captured(2).toInt();
  if (parsed.fault.kind == Fault::Redirect) parsed.fault.msg = m.captured(2);
  if (parsed.fault.kind == Fault::Status) parsed.fault.status = m.captured(2).toInt();
  // Without an xCOUNT part the count keeps Fault's own default.
  if (m.hasCaptured(3) && !m.captured(3).isEmpty()) parsed.fault.count = m.captured(3).toInt();
  if (!checkFault(parsed.path, parsed.fault, error)) return std::nullopt;
  return parsed;
}

std::optional<FaultReader::Parsed> FaultReader::fromJson(const Json &json, QString *error)
{
  if (!json.is_object()) {
    *error = QStringLiteral("the body must be a JSON object");
    return std::nullopt;
  }
  // A value of another type counts as absent: a numeric "kind" is reported as missing, a numeric
  // "contentType" is passed over.
  const auto text = [&](const char *key) -> std::optional<QString> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  // Absent keeps the default; present must be an integer.
  const auto integer = [&](const char *key, int &out) {
    const auto it = json.find(key);
    // An explicit null also counts as absent and leaves out untouched.
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_number_integer()) {
      *error = QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key));
      return false;
    }
    out = it->get<int>();
    return true;
  };
  Parsed parsed;
  const std::optional<QString> path = text("path");
  const std::optional<QString> kind = text("kind");
  if (!path || !kind) {
    *error = QStringLiteral("\"path\" and \"kind\" are required texts");
    return std::nullopt;
  }
  parsed.path = *path;
  const auto k = kindFromName(*kind);
  if (!k) {
    *error = QStringLiteral("unknown kind \"%1\"").arg(*kind);
    return std::nullopt;
  }
  parsed.fault.kind = *k;
  // Stops at the first bad field, so error names that one.
  if (!integer("status", parsed.fault.status) || !integer("delayMs", parsed.fault.delayMs) || !integer("count", parsed.fault.count)) {
    return std::nullopt;
  }
  if (const auto type = text("contentType")) parsed.fault.contentType = type->toUtf8();
  if (const auto msg = text("msg")) parsed.fault.msg = *msg;
  // Comes last because it judges the fields against the kind, including those that kept their
  // defaults.
  if (!checkFault(parsed.path, parsed.fault, error)) return std::nullopt;
  return parsed;
}
