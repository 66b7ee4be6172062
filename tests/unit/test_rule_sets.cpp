#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <string>

#include <zlib.h>

#include "rule_source.h"
#include "srs_reader.h"
#include "srs_writer.h"
#include "test_support.h"

// The rule-set writer (tools/rule-sets, velka-srs) against the real compiler's output, and the
// stand-in core's reader (tools/stand-in-core/srs_reader) against the real core's behaviour; the
// two share no code, so each checks the other. Then the three rule sets the build ships.
namespace {

const QString kGolden = fixturePath(QStringLiteral("srs"));

const QStringList kGoldenCases = {
    QStringLiteral("a-ipcidr-v4-merge"),   QStringLiteral("b-ipcidr-v4-v6"),    QStringLiteral("c-domain-suffix"),
    QStringLiteral("d-domain-and-suffix"), QStringLiteral("e-keyword-regex"),   QStringLiteral("f-empty"),
    QStringLiteral("g-two-rules"),         QStringLiteral("h-suffix-version1"), QStringLiteral("h-suffix-version2"),
    QStringLiteral("i-logical-invert"),    QStringLiteral("j-many-domains"),
};

QByteArray readAll(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

std::string bytes(const QByteArray &data)
{
  return data.toStdString();
}

QByteArray goldenPayload(const QString &name)
{
  return QByteArray::fromHex(readAll(kGolden + '/' + name + QStringLiteral(".payload.hex")).trimmed());
}

// A zlib (or raw deflate, or gzip) stream of a payload, made with zlib itself.
enum class Wrapper { Zlib, RawDeflate, Gzip };
QByteArray deflated(const QByteArray &payload, int level = Z_BEST_COMPRESSION, Wrapper wrapper = Wrapper::Zlib,
                    const QByteArray &dictionary = {})
{
  z_stream stream{};
  const int windowBits = wrapper == Wrapper::Zlib ? 15 : wrapper == Wrapper::RawDeflate ? -15 : 31;
  if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) qFatal("deflateInit2");
  if (!dictionary.isEmpty()) deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.constData()), dictionary.size());
  QByteArray out(static_cast<int>(deflateBound(&stream, payload.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData()));
  stream.avail_in = payload.size();
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = out.size();
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) qFatal("deflate");
  out.resize(static_cast<int>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

QByteArray inflated(const QByteArray &zlibStream)
{
  QByteArray out(1 << 20, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(zlibStream.constData()),
                 zlibStream.size()) != Z_OK) {
    return QByteArrayLiteral("(not a whole zlib stream)");
  }
  out.resize(static_cast<int>(size));
  return out;
}

QByteArray srsFile(char version, const QByteArray &stream)
{
  return QByteArrayLiteral("SRS") + version + stream;
}

QByteArray hex(const char *text)
{
  return QByteArray::fromHex(text);
}

// "+a.cn -1.1.1.1": names and addresses the set must match (+) or must not (-). An address has a
// ':' or only digits and dots.
void checkQueries(const srs::Loaded &set, const QString &queries)
{
  QVERIFY2(set.ok, set.error.c_str());
  for (const QString &query : queries.split(' ', Qt::SkipEmptyParts)) {
    const bool expected = query.startsWith('+');
    const std::string text = query.mid(1).toStdString();
    const bool address = text.find(':') != std::string::npos || text.find_first_not_of("0123456789.") == std::string::npos;
    const bool matched = address ? srs::matchesAddress(set, text) : srs::matchesDomain(set, text);
    QVERIFY2(matched == expected, qPrintable(QStringLiteral("%1 %2").arg(query.mid(1), matched ? "matched" : "did not match")));
  }
}

// The first and the last address of a range given as a prefix ("10.0.0.0/8", "::1/128") or as
// one address, in text.
std::array<std::string, 2> rangeEnds(const QString &entry)
{
  const QString address = entry.section('/', 0, 0);
  const bool v6 = address.contains(':');
  const int bits = entry.contains('/') ? entry.section('/', 1).toInt() : (v6 ? 128 : 32);
  if (!v6) {
    quint32 value = 0;
    for (const QString &octet : address.split('.'))
      value = (value << 8) | octet.toUInt();
    const quint32 hostMask = bits == 0 ? 0xffffffffu : (bits == 32 ? 0 : 0xffffffffu >> bits);
    auto text = [](quint32 v) { return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 255).arg((v >> 8) & 255).arg(v & 255); };
    return {text(value & ~hostMask).toStdString(), text(value | hostMask).toStdString()};
  }
  // IPv6: the text written out in full with "::" expanded, as 16 bytes.
  const int gap = address.indexOf(QLatin1String("::"));
  QStringList full;
  if (gap >= 0) {
    const QStringList head = address.left(gap).split(':', Qt::SkipEmptyParts);
    const QStringList tail = address.mid(gap + 2).split(':', Qt::SkipEmptyParts);
    full = head;
    for (int i = 0; i < 8 - head.size() - tail.size(); ++i)
      full << QStringLiteral("0");
    full += tail;
  } else {
    full = address.split(':');
  }
  std::array<quint8, 16> first{};
  for (int i = 0; i < 8; ++i) {
    const uint group = full[i].toUInt(nullptr, 16);
    first[2 * i] = static_cast<quint8>(group >> 8);
    first[2 * i + 1] = static_cast<quint8>(group);
  }
  std::array<quint8, 16> last = first;
  for (int bit = bits; bit < 128; ++bit) {
    first[bit / 8] &= static_cast<quint8>(~(0x80 >> (bit % 8)));
    last[bit / 8] |= static_cast<quint8>(0x80 >> (bit % 8));
  }
  auto text = [](const std::array<quint8, 16> &b) {
    QStringList parts;
    for (int i = 0; i < 8; ++i)
      parts << QString::number((b[2 * i] << 8) | b[2 * i + 1], 16);
    return parts.join(':').toStdString();
  };
  return {text(first), text(last)};
}

// A line of a list without its comment and the blanks around it.
QByteArray withoutComment(const QByteArray &line)
{
  const qsizetype hash = line.indexOf('#');
  return (hash < 0 ? line : line.left(hash)).trimmed();
}

QString velkaSrs()
{
  return buildDir() + QStringLiteral("/tools/bin/velka-srs") + executableSuffix();
}

struct Run
{
  int exitCode = -1;
  QString errors;
};

Run runVelkaSrs(const QStringList &arguments)
{
  QProcess process;
  process.start(velkaSrs(), arguments);
  if (!process.waitForFinished(-1)) return {-1, process.errorString()};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

QString shipped(const QString &name)
{
  return buildDir() + QStringLiteral("/data/resources/assets/core/srs/") + name;
}

srs::Loaded readShipped(const QString &name)
{
  return srs::read(bytes(readAll(shipped(name))));
}

} // namespace

class TestRuleSets : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // The writer's payload for each source the real compiler compiled equals the real payload
  // byte for byte; the file carries the source's version and is one whole zlib stream.
  void writerPayloadIsTheCompilers_data()
  {
    QTest::addColumn<QString>("name");
    for (const QString &name : kGoldenCases)
      QTest::newRow(qPrintable(name)) << name;
  }

  void writerPayloadIsTheCompilers()
  {
    QFETCH(QString, name);
    const rule_sets::RuleSet ruleSet = rule_sets::parseSource(bytes(readAll(kGolden + '/' + name + QStringLiteral(".json"))));
    const QByteArray expected = goldenPayload(name);
    QCOMPARE(QByteArray::fromStdString(rule_sets::encodePayload(ruleSet)).toHex(), expected.toHex());
    const QByteArray file = QByteArray::fromStdString(rule_sets::encodeFile(ruleSet));
    const QByteArray golden = readAll(kGolden + '/' + name + QStringLiteral(".srs"));
    QCOMPARE(file.left(4).toHex(), golden.left(4).toHex());
    QCOMPARE(file.mid(4, 2).toHex(), QByteArray("78da")); // zlib at best compression
    QCOMPARE(inflated(file.mid(4)).toHex(), expected.toHex());
  }

  // Sources that differ only in what the writer normalises compile to the same payload.
  void writerNormalisesSources_data()
  {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("same");
    QTest::newRow("a rule without conditions is dropped") << QByteArray(R"({"version":3,"rules":[{},{"domain":"a.io"},{"invert":true}]})")
                                                          << QByteArray(R"({"version":3,"rules":[{"domain":"a.io"}]})");
    QTest::newRow("capitals are lowercased")
        << QByteArray(R"({"version":3,"rules":[{"domain":"A.IO","domain_suffix":[".QQ.com","Cn"],"domain_keyword":"ADS"}]})")
        << QByteArray(R"({"version":3,"rules":[{"domain":"a.io","domain_suffix":[".qq.com","cn"],"domain_keyword":"ads"}]})");
    QTest::newRow("record types by name") << QByteArray(R"({"version":3,"rules":[{"query_type":["A","aaaa",65]}]})")
                                          << QByteArray(R"({"version":3,"rules":[{"query_type":[1,28,65]}]})");
    QTest::newRow("ranges inside others and duplicates")
        << QByteArray(R"({"version":3,"rules":[{"ip_cidr":["10.1.0.0/16","10.0.0.0/8","10.0.0.1","fc00::/8","fd00::/8"]}]})")
        << QByteArray(R"({"version":3,"rules":[{"ip_cidr":["10.0.0.0/8","fc00::/7"]}]})");
    QTest::newRow("a duplicate name") << QByteArray(R"({"version":2,"rules":[{"domain":["a.io","a.io"],"domain_suffix":["cn","cn"]}]})")
                                      << QByteArray(R"({"version":2,"rules":[{"domain":"a.io","domain_suffix":"cn"}]})");
  }

  void writerNormalisesSources()
  {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, same);
    QCOMPARE(QByteArray::fromStdString(rule_sets::encodePayload(rule_sets::parseSource(bytes(source)))).toHex(),
             QByteArray::fromStdString(rule_sets::encodePayload(rule_sets::parseSource(bytes(same)))).toHex());
  }

  // The reader takes every file of the real compiler, and the writer's own, and both answer as
  // the core does (its domain matching table, keywords as substrings, ranges by lookup, logical
  // rules with invert).
  void readerMatchesAsTheCore_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writers");
    QTest::addColumn<QString>("queries");
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("a-ipcidr-v4-merge"), QStringLiteral("+1.1.1.1 +1.1.1.2 -1.1.1.3 -1.1.1.0 +8.8.8.0 +8.8.8.255 -8.8.9.0 +10.200.0.1 "
                                                             "+172.20.1.1 -172.32.0.0 +192.168.1.1 -192.169.0.0")},
        {QStringLiteral("b-ipcidr-v4-v6"),
         QStringLiteral(
             "+127.0.0.1 +10.0.0.0 +::1 -::2 +2001:db8::1 +2001:db9:ffff::1 -2001:dba:: +fd00::1 -192.168.1.1 +::ffff:192.168.1.1")},
        {QStringLiteral("c-domain-suffix"),
         QStringLiteral(
             "+www.example.com -example.com -aexample.com +cn +a.cn -acn +中国 +www.中国 +google.com +mail.google.com -agoogle.com "
             "+WWW.Example.COM")},
        {QStringLiteral("d-domain-and-suffix"),
         QStringLiteral(
             "+qq.com -a.qq.com +example.com +a.example.com +www.google.com +mail.google.com -google.com +baidu.com +pan.baidu.com")},
        {QStringLiteral("e-keyword-regex"),
         QStringLiteral("+www.google.com +BAIDU.com +ad.example.org +ads.example.org -bad.example.org +x.cn -cn.org")},
        {QStringLiteral("f-empty"), QStringLiteral("-example.com -1.1.1.1")},
        {QStringLiteral("g-two-rules"), QStringLiteral("+10.1.2.3 +192.168.5.5 -11.0.0.1 +a.io -b.a.io +cn +x.cn +www.qq.com -qq.com")},
        {QStringLiteral("h-suffix-version1"), QStringLiteral("+cn +a.cn -xcn +a.io -b.a.io -qq.com +a.qq.com")},
        {QStringLiteral("h-suffix-version2"), QStringLiteral("+cn +a.cn -xcn +a.io -b.a.io -qq.com +a.qq.com")},
        // and(suffix cn, not 10/8) or not(keyword ads): a name is never in 10/8; "ads" is found in any name holding it.
        {QStringLiteral("i-logical-invert"), QStringLiteral("+a.cn +ads.cn -ads.com -myads.org +example.com +10.1.1.1")},
        {QStringLiteral("j-many-domains"),
         QStringLiteral("+music.163.com +www.163.com +163.com +www.gov.cn -gov.cn -a.www.gov.cn +bilibili.com +i0.hdslb.bilibili.com "
                        "+news.sina.com.cn -com.cn -google.com -xqq.com")},
    };
    for (const auto &[name, queries] : cases) {
      QTest::newRow(qPrintable(name + QStringLiteral(", the compiler's file"))) << name << false << queries;
      QTest::newRow(qPrintable(name + QStringLiteral(", the writer's file"))) << name << true << queries;
    }
  }

  void readerMatchesAsTheCore()
  {
    QFETCH(QString, name);
    QFETCH(bool, writers);
    QFETCH(QString, queries);
    const std::string file =
        writers ? rule_sets::encodeFile(rule_sets::parseSource(bytes(readAll(kGolden + '/' + name + QStringLiteral(".json")))))
                : bytes(readAll(kGolden + '/' + name + QStringLiteral(".srs")));
    const srs::Loaded set = srs::read(file);
    QVERIFY2(set.ok, set.error.c_str());
    QCOMPARE(set.version, int(static_cast<unsigned char>(readAll(kGolden + '/' + name + QStringLiteral(".srs")).at(3))));
    checkQueries(set, queries);
  }

  // Broken files fail with the real core's texts.
  void readerFailsAsTheCore_data()
  {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    const QByteArray g = goldenPayload(QStringLiteral("g-two-rules"));
    const QByteArray gStream = readAll(kGolden + QStringLiteral("/g-two-rules.srs")).mid(4);
    QByteArray badTrailer = deflated(hex("03") + g.mid(1));
    badTrailer[badTrailer.size() - 1] = static_cast<char>(badTrailer.back() ^ 0x55);
    QTest::newRow("the old placeholder") << QByteArray("SRS\x01velka fixture geoip-cn: not a real rule set") << "zlib: invalid header";
    QTest::newRow("empty") << QByteArray() << "EOF";
    QTest::newRow("two bytes") << QByteArray("SR") << "unexpected EOF";
    QTest::newRow("no version byte") << QByteArray("SRS") << "EOF";
    QTest::newRow("wrong magic") << QByteArray("XRS\x03") + gStream << "invalid sing-box rule-set file";
    QTest::newRow("version 4") << srsFile(4, gStream) << "unsupported version: 4";
    QTest::newRow("version 255") << srsFile(static_cast<char>(255), gStream) << "unsupported version: 255";
    QTest::newRow("version 0") << srsFile(0, gStream) << "unknown rule-set version: 0";
    QTest::newRow("nothing after the header") << QByteArray("SRS\x03") << "unexpected EOF";
    QTest::newRow("one byte after the header") << QByteArray("SRS\x03\x78") << "unexpected EOF";
    QTest::newRow("raw deflate") << srsFile(3, deflated(g, 9, Wrapper::RawDeflate)) << "zlib: invalid header";
    QTest::newRow("gzip") << srsFile(3, deflated(g, 9, Wrapper::Gzip)) << "zlib: invalid header";
    QTest::newRow("preset dictionary") << srsFile(3, deflated(g, 9, Wrapper::Zlib, "qq.com")) << "zlib: invalid dictionary";
    QTest::newRow("empty payload") << srsFile(3, deflated({})) << "EOF";
    QTest::newRow("cut in half") << srsFile(3, gStream).left(38) << "read rule[1]: unexpected EOF";
    QTest::newRow("cut inside a range") << srsFile(3, deflated(g.left(21))) << "read rule[0]: [0]: To: unexpected EOF";
    QTest::newRow("cut inside the labels") << srsFile(3, deflated(g.left(60))) << "read rule[1]: Labels: unexpected EOF";
    QTest::newRow("cut before the invert byte") << srsFile(3, deflated(g.left(33))) << "read rule[0]: EOF";
    QTest::newRow("three rules announced, two there") << srsFile(3, deflated(hex("03") + g.mid(1))) << "read rule[2]: EOF";
    QTest::newRow("the same, with a bad trailer") << srsFile(3, badTrailer) << "read rule[2]: zlib: invalid checksum";
    QTest::newRow("item type 0x30") << srsFile(3, deflated(hex("0100300000ff00")))
                                    << "read rule[0]: unknown rule item type: 48, last type: 0";
    QTest::newRow("item type 0x30 after a keyword")
        << srsFile(3, deflated(hex("01000301016130"))) << "read rule[0]: unknown rule item type: 48, last type: 3";
    QTest::newRow("rule type 2") << srsFile(3, deflated(hex("0102ff00"))) << "read rule[0]: unknown rule type: 2";
    QTest::newRow("logical mode 5") << srsFile(3, deflated(hex("01010501000301016100ff0000"))) << "read rule[0]: unknown logical mode: 5";
    QTest::newRow("IP-set format 2") << srsFile(3, deflated(hex("01000602ff00"))) << "read rule[0]: invalid argument";
    QTest::newRow("a rule without items") << srsFile(3, deflated(hex("0100ff00"))) << "parse rule_set.rules.[0]: missing conditions";
    QTest::newRow("the second rule without items")
        << srsFile(3, deflated(hex("020003010161ff0000ff00"))) << "parse rule_set.rules.[1]: missing conditions";
    QTest::newRow("an unclosed group in a regex")
        << srsFile(3, deflated(hex("010004010128ff00")))
        << "parse rule_set.rules.[0]: domain_regex: parse expression 0: error parsing regexp: missing closing ): `(`";
  }

  void readerFailsAsTheCore()
  {
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const srs::Loaded set = srs::read(bytes(file));
    QVERIFY(!set.ok);
    QCOMPARE(QString::fromStdString(set.error), error);
  }

  // What the core loads although it is not what a compiler writes.
  void readerAcceptsWhatTheCoreAccepts_data()
  {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("queries");
    const QByteArray g = goldenPayload(QStringLiteral("g-two-rules"));
    const QByteArray gFile = readAll(kGolden + QStringLiteral("/g-two-rules.srs"));
    QByteArray badTrailer = gFile;
    badTrailer[badTrailer.size() - 1] = static_cast<char>(badTrailer.back() ^ 0x55);
    // 54 KB of keywords: the payload ends many inflated blocks after the start.
    QByteArray keywords = hex("010003f02e"); // 6,000 keywords
    for (int i = 0; i < 6000; ++i)
      keywords += char(8) + QByteArray("kw") + QByteArray::number(i).rightJustified(6, '0');
    keywords += hex("ff00");
    QVERIFY(keywords.size() > 48 * 1024);
    QByteArray bigBadTrailer = deflated(keywords);
    bigBadTrailer[bigBadTrailer.size() - 2] = static_cast<char>(bigBadTrailer.at(bigBadTrailer.size() - 2) ^ 0x55);
    QTest::newRow("a corrupted trailer") << badTrailer << "+10.1.2.3 +a.io";
    QTest::newRow("no trailer") << gFile.chopped(4) << "+10.1.2.3 +a.io";
    QTest::newRow("garbage after the stream") << gFile + QByteArray("garbage") << "+10.1.2.3 +a.io";
    QTest::newRow("extra bytes after the last rule") << srsFile(3, deflated(g + hex("0102030405"))) << "+10.1.2.3 +a.io";
    QTest::newRow("zlib level 0") << srsFile(3, deflated(g, 0)) << "+10.1.2.3 +a.io +x.cn";
    QTest::newRow("zlib level 6") << srsFile(3, deflated(g, 6)) << "+10.1.2.3 +a.io +x.cn";
    QTest::newRow("version 1 before a version 3 payload") << srsFile(1, deflated(g)) << "+x.cn +cn -xcn";
    QTest::newRow("invert byte 2") << srsFile(3, deflated(hex("0100030103616473ff02"))) << "-ads.example +example.com";
    QTest::newRow("a 48 KB payload with a bad trailer") << srsFile(3, bigBadTrailer) << "+a.kw000000.cn +kw005999 -kw006000";
    // 10.0.0.0/8 before 1.1.1.1: loaded as it lies (the lookup then goes wrong for 10/8, as the core's would).
    QTest::newRow("unsorted ranges") << srsFile(3, deflated(hex("010006010000000000000002040a000000040affffff04010101010401010101ff00")))
                                     << "+1.1.1.1";
    QTest::newRow("a range of 3-byte addresses")
        << srsFile(3, deflated(hex("010006010000000000000001030a0000030affffff00"))) << "-10.1.1.1";
  }

  void readerAcceptsWhatTheCoreAccepts()
  {
    QFETCH(QByteArray, file);
    QFETCH(QString, queries);
    checkQueries(srs::read(bytes(file)), queries);
  }

  // The rule sets the build ships (assets/CMakeLists.txt), read back as the core reads them.
  void shippedRuleSetsMatch_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("queries");
    QTest::newRow("geoip-private") << QStringLiteral("geoip-private.srs")
                                   << QStringLiteral(
                                          "+10.1.2.3 +192.168.1.1 +127.0.0.1 +fe80::1 +fd00::1 -8.8.8.8 +100.64.0.1 +169.254.1.1 "
                                          "+224.0.0.251 +255.255.255.255 +0.0.0.0 +::1 +:: +ff02::fb +2001:db8::1 -1.1.1.1 "
                                          "-172.32.0.1 -2606:4700:4700::1111 -2400:3200::1");
    QTest::newRow("geoip-cn") << QStringLiteral("geoip-cn.srs")
                              << QStringLiteral("+114.114.114.114 +223.5.5.5 +240e::1 -8.8.8.8 -1.1.1.1 -10.1.2.3");
#ifdef VELKA_GEOSITE_CN_FULL
    QTest::newRow("geosite-cn") << QStringLiteral("geosite-cn.srs")
                                << QStringLiteral(
                                       "+www.baidu.com +example.cn +a.xn--fiqs8s +a.xn--fiqz9s +music.163.com -www.google.com -cn.com");
#else
    QTest::newRow("geosite-cn") << QStringLiteral("geosite-cn.srs")
                                << QStringLiteral("+example.cn +例子.中国 +a.xn--fiqs8s +cn +例子.中國 +a.xn--fiqz9s "
                                                  "-www.google.com -cn.com -xcn");
#endif
  }

  void shippedRuleSetsMatch()
  {
    QFETCH(QString, name);
    QFETCH(QString, queries);
    const QByteArray file = readAll(shipped(name));
    QCOMPARE(file.left(4), QByteArray("SRS\x03"));
    checkQueries(srs::read(bytes(file)), queries);
  }

  // geoip-private holds both ends of every entry of its list.
  void shippedPrivateRangesAreWhole()
  {
    const srs::Loaded set = readShipped(QStringLiteral("geoip-private.srs"));
    QVERIFY2(set.ok, set.error.c_str());
    int entries = 0;
    for (const QByteArray &line : readAll(QStringLiteral(VELKA_GEOIP_PRIVATE_LIST)).split('\n')) {
      const QString entry = QString::fromUtf8(withoutComment(line));
      if (entry.isEmpty()) continue;
      ++entries;
      for (const std::string &end : rangeEnds(entry))
        QVERIFY2(srs::matchesAddress(set, end), qPrintable(entry + ": " + end.c_str()));
    }
    QVERIFY(entries > 0);
  }

  // geoip-cn holds both ends of every range tor-geoipdb gives China, and no address of another country's.
  void shippedChinaRangesAreTorGeoipdbs()
  {
    const srs::Loaded set = readShipped(QStringLiteral("geoip-cn.srs"));
    QVERIFY2(set.ok, set.error.c_str());
    int china = 0;
    for (const QString &path : {QStringLiteral(VELKA_TOR_GEOIP), QStringLiteral(VELKA_TOR_GEOIP6)}) {
      for (const QByteArray &line : readAll(path).split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.trimmed().split(',');
        QCOMPARE(fields.size(), 3);
        std::array<std::string, 2> ends{fields[0].toStdString(), fields[1].toStdString()};
        if (!fields[0].contains(':')) {
          for (std::string &end : ends) {
            const quint32 value = static_cast<quint32>(std::stoul(end));
            end = QStringLiteral("%1.%2.%3.%4")
                      .arg(value >> 24)
                      .arg((value >> 16) & 255)
                      .arg((value >> 8) & 255)
                      .arg(value & 255)
                      .toStdString();
          }
        }
        const bool isChina = fields[2] == "CN";
        china += isChina;
        for (const std::string &end : ends) {
          if (srs::matchesAddress(set, end) != isChina) QFAIL(qPrintable(QString::fromUtf8(line) + ": " + end.c_str()));
        }
      }
    }
    QVERIFY(china > 0);
  }

  // geosite-cn matches every name of the list it was made from, and every name below a suffix.
  void shippedChinaDomainsAreTheLists()
  {
    const srs::Loaded set = readShipped(QStringLiteral("geosite-cn.srs"));
    QVERIFY2(set.ok, set.error.c_str());
    int names = 0;
    for (const QByteArray &line : readAll(QStringLiteral(VELKA_GEOSITE_CN_SOURCE)).split('\n')) {
      const QByteArray entry = withoutComment(line);
      if (entry.isEmpty()) continue;
      ++names;
      const bool full = entry.startsWith("full:");
      const std::string name = entry.mid(entry.indexOf(':') + 1).toLower().toStdString();
      QVERIFY2(srs::matchesDomain(set, name), name.c_str());
      if (!full) QVERIFY2(srs::matchesDomain(set, "sub." + name), name.c_str());
    }
    QVERIFY(names > 0);
  }

  // The command line writes what its lists say, whole, over an older file.
  void commandLineWritesLists_data()
  {
    QTest::addColumn<QStringList>("arguments"); // before the list's name
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("queries");
    QTest::newRow("ip") << QStringList{QStringLiteral("ip")}
                        << QByteArray("# a comment\n10.0.0.0/8  # private\n\n1.1.1.1\r\n2001:db8::/32\n::ffff:0:0/96\n")
                        << QStringLiteral("+10.2.3.4 -11.0.0.0 +1.1.1.1 -1.1.1.2 +2001:db8::5 -2001:db9:: +::ffff:8.8.8.8 -8.8.8.8");
    QTest::newRow("tor-geoip") << QStringList{QStringLiteral("tor-geoip"), QStringLiteral("--country"), QStringLiteral("CN")}
                               << QByteArray("# IPFire\n16777472,16778239,CN\n16778240,16779263,AU\n16779264,16781311,cn\n"
                                             "2001:250::,2001:256:ffff:ffff:ffff:ffff:ffff:ffff,CN\n2001:257::,2001:257::ffff,JP\n")
                               << QStringLiteral(
                                      "+1.0.1.0 +1.0.3.255 -1.0.4.0 -1.0.7.255 +1.0.8.0 +1.0.15.255 -1.0.16.0 +2001:252::1 -2001:257::1");
    QTest::newRow("tor-geoip, two countries") << QStringList{QStringLiteral("tor-geoip"), QStringLiteral("--country=cn"),
                                                             QStringLiteral("--country"), QStringLiteral("AU")}
                                              << QByteArray("16777472,16778239,CN\n16778240,16779263,AU\n16781312,16785407,JP\n")
                                              << QStringLiteral("+1.0.1.0 +1.0.4.0 -1.0.16.0");
    QTest::newRow("domains") << QStringList{QStringLiteral("domains")}
                             << QByteArray("# China\nsuffix:Example.CN\nfull:www.full.com\n"
                                           "baidu.com # a suffix\n中国\nkeyword:taobao\n\n")
                             << QStringLiteral(
                                    "+example.cn +a.example.cn -xexample.cn +www.full.com -a.www.full.com -full.com +www.baidu.com "
                                    "+baidu.com +例子.中国 +www.taobao.net -example.com");
  }

  void commandLineWritesLists()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, list);
    QFETCH(QString, queries);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString listPath = QDir::toNativeSeparators(dir.filePath(QStringLiteral("list.txt")));
    const QString out = QDir::toNativeSeparators(dir.filePath(QStringLiteral("out.srs")));
    writeAll(listPath, list);
    writeAll(out, "an older file");
    QStringList all = arguments;
    all.insert(1, out);
    all << listPath;
    const Run run = runVelkaSrs(all);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("list.txt"), QStringLiteral("out.srs")}));
    const QByteArray file = readAll(out);
    QCOMPARE(file.left(4), QByteArray("SRS\x03"));
    checkQueries(srs::read(bytes(file)), queries);
  }

  // What the real compiler refuses, and what it would crash on, the command line refuses with
  // exit code 1, leaving no file behind.
  void commandLineRefuses_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    const QStringList compile{QStringLiteral("compile")};
    QTest::newRow("no version") << compile << QByteArray(R"({"rules":[{"domain":"a.io"}]})") << "missing rule-set version";
    QTest::newRow("version 4") << compile << QByteArray(R"({"version":4,"rules":[]})") << "unknown rule-set version: 4";
    QTest::newRow("network_type before version 3") << compile << QByteArray(R"({"version":2,"rules":[{"network_type":["wifi"]}]})")
                                                   << "network_type rule item is only supported in version 3 or later";
    QTest::newRow("a word for a prefix") << compile << QByteArray(R"({"version":3,"rules":[{"ip_cidr":["10.0.0.0/8","nonsense"]}]})")
                                         << R"(ipcidr: parse [1]: netip.ParsePrefix("nonsense"): no '/')";
    QTest::newRow("a prefix too long") << compile << QByteArray(R"({"version":3,"rules":[{"ip_cidr":"10.0.0.0/33"}]})")
                                       << R"(ipcidr: parse [0]: netip.ParsePrefix("10.0.0.0/33"): prefix length out of range)";
    QTest::newRow("an IPv4 octet with a leading zero") << compile << QByteArray(R"({"version":3,"rules":[{"ip_cidr":"010.0.0.0/8"}]})")
                                                       << R"(ipcidr: parse [0]: netip.ParsePrefix("010.0.0.0/8"): ParseAddr("010.0.0.0"))";
    QTest::newRow("an empty suffix") << compile << QByteArray(R"({"version":3,"rules":[{"domain_suffix":["cn",""]}]})")
                                     << "rules[0].domain_suffix[1]: empty entry";
    QTest::newRow("a misspelt field") << compile << QByteArray(R"({"version":3,"rules":[{"domian":"a.io"}]})")
                                      << R"(rules[0]: unknown field "domian")";
    QTest::newRow("a logical mode that is not one")
        << compile << QByteArray(R"({"version":3,"rules":[{"type":"logical","mode":"xor","rules":[{"domain":"a.io"}]}]})")
        << "unknown logical mode: xor";
    QTest::newRow("not JSON") << compile << QByteArray("{\"version\":3,") << "not valid JSON";
    QTest::newRow("ip: a bad line") << QStringList{QStringLiteral("ip")} << QByteArray("10.0.0.0/8\n10.0.0.0/x\n")
                                    << R"(in.txt:2: netip.ParsePrefix("10.0.0.0/x"): bad bits after slash: "x")";
    QTest::newRow("ip: nothing") << QStringList{QStringLiteral("ip")} << QByteArray("# nothing\n") << "no address";
    QTest::newRow("tor-geoip: a range ending before it starts")
        << QStringList{QStringLiteral("tor-geoip"), QStringLiteral("--country"), QStringLiteral("CN")}
        << QByteArray("16777472,16777471,US\n") << "in.txt:1: a range cannot end before it starts";
    QTest::newRow("tor-geoip: no range of the country")
        << QStringList{QStringLiteral("tor-geoip"), QStringLiteral("--country"), QStringLiteral("CN")}
        << QByteArray("16777472,16778239,AU\n") << "no range of the countries given";
    QTest::newRow("domains: an unknown kind") << QStringList{QStringLiteral("domains")} << QByteArray("suffix:cn\ninclude:other\n")
                                              << R"(in.txt:2: unknown kind of entry "include:")";
    QTest::newRow("domains: an empty suffix") << QStringList{QStringLiteral("domains")} << QByteArray("suffix:\n")
                                              << "in.txt:1: empty entry";
    QTest::newRow("domains: not UTF-8") << QStringList{QStringLiteral("domains")} << QByteArray("suffix:a\xff.cn\n")
                                        << "in.txt:1: not UTF-8";
  }

  void commandLineRefuses()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = QDir::toNativeSeparators(dir.filePath(QStringLiteral("in.txt")));
    const QString out = QDir::toNativeSeparators(dir.filePath(QStringLiteral("out.srs")));
    writeAll(in, input);
    QStringList all = arguments;
    if (arguments.first() == QLatin1String("compile")) {
      all << in << out;
    } else {
      all.insert(1, out);
      all << in;
    }
    const Run run = runVelkaSrs(all);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("in.txt")});
  }
};

QTEST_GUILESS_MAIN(TestRuleSets)
#include "test_rule_sets.moc"
