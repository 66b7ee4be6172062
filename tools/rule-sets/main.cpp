// velka-srs: writes the core's compiled rule sets (.srs) from a rule-set source or from lists.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "rule_source.h"
#include "srs_writer.h"

namespace {

constexpr const char *kUsage = R"(usage:
  velka-srs compile SOURCE.json OUT.srs
      sing-box's rule-set source ({"version": N, "rules": [...]})
  velka-srs ip OUT.srs FILE...
      one ip_cidr rule: a prefix or an address a line (IPv4 or IPv6), # comments
  velka-srs tor-geoip OUT.srs --country CC [--country CC...] FILE...
      one ip_cidr rule: the country's ranges in tor-geoipdb's files (FROM,TO,CC lines)
  velka-srs domains OUT.srs FILE
      one rule: suffix:NAME, full:NAME, keyword:TEXT, regexp:EXPR or a bare NAME (a suffix) a line
Every output is written whole (a temporary file renamed into place); on an error there is none.
)";

// Returns 2 so that main can pass the result straight on, and a script can tell a bad command line
// from the 1 given for bad input or a failed write.
int usage(const std::string &problem)
{
  std::cerr << "velka-srs: " << problem << "\n" << kUsage;
  return 2;
}

} // namespace

int main(int argc, char **argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command");
  const std::string &command = args[0];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::string output;
  // SourceError and the encoder's and writer's errors all derive from std::exception, so the catch
  // at the end turns them into one message and exit code 1.
  try {
    rule_sets::RuleSet ruleSet;
    if (command == "compile") {
      if (args.size() != 3) return usage("compile takes SOURCE.json and OUT.srs");
      output = args[2];
      try {
        ruleSet = rule_sets::parseSource(rule_sets::readWholeFile(args[1]));
      } catch (const rule_sets::SourceError &e) {
        // parseSource sees only the text, so a message such as "rules[0]: ..." gets its file name
        // here.
        throw rule_sets::SourceError(args[1] + ": " + e.what());
      }
    } else if (command == "ip") {
      if (args.size() < 3) return usage("ip takes OUT.srs and at least one FILE");
      output = args[1];
      ruleSet = rule_sets::readIpLists({args.begin() + 2, args.end()});
    } else if (command == "tor-geoip") {
      if (args.size() < 2) return usage("tor-geoip takes OUT.srs");
      output = args[1];
      std::vector<std::string> countries;
      std::vector<std::string> files;
      // Options and files may come in any order; both lists are complete before a file is read.
      for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--country") {
          // The increment steps onto the option's value, so the next round doesn't take it for a
          // file; the end is checked before args[i] is read.
          if (++i == args.size()) return usage("--country takes a country code");
          countries.push_back(args[i]);
        } else if (args[i].rfind("--country=", 0) == 0) {
          countries.push_back(args[i].substr(std::strlen("--country=")));
        } else if (args[i].rfind("--", 0) == 0) {
          // rfind at position 0 is a prefix test, so a file whose name starts with "--" has to be
          // given as "./--name".
          return usage("unknown option " + args[i]);
        } else {
          files.push_back(args[i]);
        }
      }
      if (countries.empty()) return usage("tor-geoip needs --country");
      if (files.empty()) return usage("tor-geoip needs the geoip files");
      ruleSet = rule_sets::readTorGeoip(files, countries);
    } else if (command == "domains") {
      if (args.size() != 3) return usage("domains takes OUT.srs and one FILE");
      output = args[1];
      ruleSet = rule_sets::readDomainList(args[2]);
    } else {
      return usage("unknown command " + command);
    }
    // The whole output is encoded in memory first, so an encoding error leaves an existing file as
    // it was.
    rule_sets::writeFileWhole(output, rule_sets::encodeFile(ruleSet));
  } catch (const std::exception &e) {
    std::cerr << "velka-srs: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
