/*
 * Turns the command line into the settings of one ServiceSimulator, starts it on loopback and then
 * stays in Qt's event loop. Each option is read as text, checked, and handed to the simulator
 * before start(), so the server comes up with its faults, limits and update answer already in
 * place. A value that fails its check ends the run with status 2 and a message on standard error,
 * and a server that does not start ends it with status 1. Once the server runs, its address goes
 * to standard output for the program that launched it.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#include "fault_reader.h"
#include "service_simulator.h"

namespace {

// The text --help prints ahead of the option list, which is why the --fault option can say "see
// above". The adjacent literals join into one string, so each line needs its own \n. The kinds and
// examples are written here by hand: a change to what FaultReader accepts has to be carried over.
const char *const kDescription = "The Velka service on loopback, for tests and the demo run.\n"
                                 "\n"
                                 "Serves HTTPS on 127.0.0.1 with a CA and a server certificate (for IP 127.0.0.1 and localhost)\n"
                                 "that it makes at start with the openssl program: <tls-dir>/ca.pem is the CA a client must trust,\n"
                                 "server.pem and server-key.pem are the server's. Once it listens it prints one line on standard\n"
                                 "output, \"listening on https://127.0.0.1:PORT\"; everything else goes to standard error.\n"
                                 "\n"
                                 "Every endpoint of the service answers with state: device accounts (an \"anonymous\" login with\n"
                                 "the machine identifier as account; a 3-day trial of level 1), named accounts (\"reg\", \"username\",\n"
                                 "\"logout\", \"delete\"; ready-made: demo/demo1234 at level 3, gold/gold1234 at level 2,\n"
                                 "expired/expired1 expired), one session per device and at most --max-client devices per account,\n"
                                 "password change, device removal, log reports, groups and nodes, line configurations, plans,\n"
                                 "orders (payUrl https://127.0.0.1:PORT/pay/<orderId>; the page has a link that completes the\n"
                                 "payment and extends the membership), messages, the version check and the update feed\n"
                                 "(GET /appcast?osType=Windows: a Sparkle appcast; with --update it lists release 9.9.0, whose\n"
                                 "download page /download/<os> is a page of this server).\n"
                                 "Replies are the envelope {\"code\",\"msg\",\"data\"} encrypted with the reply key pair, except\n"
                                 "\"/app/config\", which answers plain JSON. Requests are checked as the service checks them:\n"
                                 "header \"version\": \"2.0\", \"Authorization: Bearer <token>\" on the account endpoints (code 401\n"
                                 "when missing or unknown), the \"device\" header when present, and the JSON kinds of body fields.\n"
                                 "A malformed request gets code 400 and a warning on standard error; a refusal (wrong password,\n"
                                 "device limit, expired membership, ...) gets code 1.\n"
                                 "\n"
                                 "Faults, per path (--fault PATH=KIND[:ARG][xCOUNT], repeatable; xCOUNT: the next COUNT requests of\n"
                                 "that path only, otherwise until cleared):\n"
                                 "  delay:MS     answer normally after MS milliseconds\n"
                                 "  hang         never answer (the connection stays open)\n"
                                 "  close        close the connection without a reply\n"
                                 "  status:CODE  answer HTTP status CODE (200-599) with a plain JSON error envelope\n"
                                 "  plain-json   the normal envelope as plain JSON text, not encrypted\n"
                                 "  garbage      a body that is neither ciphertext nor JSON\n"
                                 "  code401      an encrypted envelope with code 401\n"
                                 "  code-1       an encrypted envelope with code -1\n"
                                 "  refusal      an encrypted envelope with code 1 and the fault's \"msg\"\n"
                                 "  body         the fault's \"msg\" as the whole reply body (text/plain)\n"
                                 "  truncated    the request's work done, half of its reply sent, the connection closed\n"
                                 "  huge         the request's reply with its \"msg\" padded to 20 MB\n"
                                 "  huge-stream  20 MB of filler with no length announced, then the connection closed\n"
                                 "  trickle[:MS] the request's reply, its length announced, one byte every MS ms (200)\n"
                                 "  redirect:URL an empty 307 to URL (JSON form: \"msg\" the URL, \"status\" 300-399)\n"
                                 "Examples: --fault /v1/user=status:503  --fault /app/config=delay:3000x2\n"
                                 "          --fault /v2/vpn/group/list=hang\n"
                                 "\n"
                                 "Admin endpoints on the same server (never recorded, never faulty):\n"
                                 "  POST /__admin/fault  {\"path\": \"/v1/user\", \"kind\": \"delay|hang|close|status|plain-json|garbage|\n"
                                 "                        code401|code-1|refusal|body|truncated|huge|huge-stream|trickle|redirect\",\n"
                                 "                        \"status\": 503, \"delayMs\": 3000, \"count\": 1,\n"
                                 "                        \"contentType\": \"application/json\"}\n"
                                 "                       sets the fault of a path (status, delayMs, count, contentType and msg optional;\n"
                                 "                       msg: the text of refusal, the body of body, the URL of redirect;\n"
                                 "                       count -1 or absent: until cleared; contentType replaces the reply's).\n"
                                 "  POST /__admin/clear  removes every fault.\n"
                                 "\n"
                                 "Logging: category velka.sim; QT_LOGGING_RULES=\"velka.sim.debug=true\" (or --verbose) shows\n"
                                 "one line per request.";

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("service-sim"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  parser.addHelpOption();
  // The default is text because the parser keeps values as strings, so it passes through the same
  // check as a typed port.
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The port on 127.0.0.1 (0, the default, picks a free one)."),
                                      QStringLiteral("N"), QStringLiteral("0"));
  // The default folder appears here for the help text only, with the platform's separators. The
  // parser is given no default value, so the fallback before start() builds the same path again,
  // and the two must change together.
  const QCommandLineOption tlsOption(QStringLiteral("tls-dir"),
                                     QStringLiteral("Where ca.pem, server.pem and server-key.pem are written (default: %1).")
                                         .arg(QDir::toNativeSeparators(QDir::temp().filePath(QStringLiteral("velka-service-sim")))),
                                     QStringLiteral("DIR"));
  const QCommandLineOption faultOption(QStringLiteral("fault"), QStringLiteral("A fault for one path (see above); repeatable."),
                                       QStringLiteral("PATH=KIND[:ARG][xCOUNT]"));
  const QCommandLineOption domainsOption(QStringLiteral("domains"),
                                         QStringLiteral("The API base URLs that \"/app/config\" hands out (default: its own)."),
                                         QStringLiteral("URL,URL"));
  const QCommandLineOption maxClientOption(QStringLiteral("max-client"), QStringLiteral("Devices per account (default 3)."),
                                           QStringLiteral("N"), QStringLiteral("3"));
  const QCommandLineOption updateOption(QStringLiteral("update"),
                                        QStringLiteral("What the version check answers: none (default), available or force."),
                                        QStringLiteral("none|available|force"), QStringLiteral("none"));
  // No value name, so this is a plain switch: it is read with isSet(), not value().
  const QCommandLineOption jsonStringOption(
      QStringLiteral("json-string-replies"),
      QStringLiteral("Send replies as a JSON string (\"application/json\") instead of bare Base64 text."));
  const QCommandLineOption hostileOption(
      QStringLiteral("hostile"),
      QStringLiteral("A hostile service: every value of every envelope's data and msg spoilt (\"/app/config\" stays well): "
                     "wrong-kinds, nulls, huge-strings or deep-nesting."),
      QStringLiteral("how"));
  const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("One line per request on standard error."));
  const QCommandLineOption ruleSetsOption(QStringLiteral("rule-sets"),
                                          QStringLiteral("Serve the rule sets of this folder at <pages>/rules/<file>, and name them there "
                                                         "in the lines (by default the lines name a host that never resolves)."),
                                          QStringLiteral("folder"));
  parser.addOptions(
      {portOption, tlsOption, faultOption, domainsOption, maxClientOption, updateOption, jsonStringOption, hostileOption, verboseOption, ruleSetsOption});
  // Handles --help, unknown options and missing values itself by printing and ending the process.
  // The code below therefore sees known options only, but what their values say is still
  // unchecked.
  parser.process(app);

  // Buffered: a message written here comes out when the stream is destroyed, at the latest as main
  // returns, so each one below is followed by a return.
  QTextStream err(stderr);
  // Shared by both number conversions. Each one overwrites it, so it has to be tested before the
  // next.
  bool ok = false;
  const uint port = parser.value(portOption).toUInt(&ok);
  // A failed conversion yields 0, which is a valid port here, so ok must be tested as well: "abc"
  // would otherwise pick a free port. The upper bound protects the cast to quint16 further down,
  // where 65536 would wrap to 0.
  if (!ok || port > 65535) {
    err << "service-sim: --port needs a number from 0 to 65535\n";
    return 2;
  }
  const int maxClient = parser.value(maxClientOption).toInt(&ok);
  // "0" and "-2" convert without error, so the range needs its own test.
  if (!ok || maxClient < 1) {
    err << "service-sim: --max-client needs a positive number\n";
    return 2;
  }
  const QString update = parser.value(updateOption);
  // The match is exact, so "Force" is refused. After this check, anything other than none is
  // either available or force, which the setUpdate() call below relies on.
  if (update != QLatin1String("none") && update != QLatin1String("available") && update != QLatin1String("force")) {
    err << "service-sim: --update takes none, available or force\n";
    return 2;
  }
  // Set before the simulator is created, so that its debug lines show from the beginning. Rules in
  // QT_LOGGING_RULES take precedence over these.
  if (parser.isSet(verboseOption)) QLoggingCategory::setFilterRules(QStringLiteral("velka.sim.debug=true"));

  ServiceSimulator sim;
  if (parser.isSet(ruleSetsOption)) sim.setRuleSetFolder(parser.value(ruleSetsOption));
  // Faults are set in the order given, and the first one that cannot be read ends the run before
  // the server starts. For example, "/app/config=delay:3000x2" delays the next two requests of
  // /app/config by 3000 ms each.
  for (const QString &text : parser.values(faultOption)) {
    QString error;
    const auto parsed = FaultReader::fromOption(text, &error);
    if (!parsed) {
      err << "service-sim: --fault " << text << ": " << error << "\n";
      return 2;
    }
    sim.setFault(parsed->path, parsed->fault);
  }
  if (parser.isSet(domainsOption)) sim.setDomains(parser.value(domainsOption).split(QLatin1Char(','), Qt::SkipEmptyParts));
  sim.setMaxClient(maxClient);
  // With none, setUpdate() is not called at all. The second argument is false for available and
  // true for force.
  if (update != QLatin1String("none")) {
    sim.setUpdate(true, update == QLatin1String("force"), QStringLiteral("1. Faster connections\n2. Fixes"));
  }
  sim.setJsonStringReplies(parser.isSet(jsonStringOption));
  if (parser.isSet(hostileOption)) {
    // The names are known to hostilityFromName() alone; the message below repeats them by hand and
    // must follow any change there.
    const auto hostility = ServiceSimulator::hostilityFromName(parser.value(hostileOption));
    if (!hostility) {
      // A temporary stream, which flushes at the end of this statement.
      QTextStream(stderr) << "service-sim: --hostile takes wrong-kinds, nulls, huge-strings or deep-nesting\n";
      return 2;
    }
    sim.setHostility(*hostility);
  }

  const QString tlsDir = parser.isSet(tlsOption) ? parser.value(tlsOption) : QDir::temp().filePath(QStringLiteral("velka-service-sim"));
  // Comes after every setting, so the first request already meets them. The port was checked
  // above, so the cast keeps its value. Status 1 lets a caller tell a failed start from a bad
  // option.
  if (!sim.start(quint16(port), tlsDir)) return 1;

  QTextStream out(stdout);
  // Read after start() because with port 0 the real port is not known earlier, and this line is
  // how the caller learns it.
  out << "listening on " << sim.baseUrl() << Qt::endl; // endl flushes: the caller waits for this line
  // Blocks for the rest of the run, which keeps sim alive on main's stack while it serves.
  return app.exec();
}
