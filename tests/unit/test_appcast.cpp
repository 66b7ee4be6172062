/*
 * Feeds built in memory are run through Appcast to check parsing, the choice of a newer release,
 * version ordering, the vetting of links and the conversion of notes to plain text. A slot ending
 * in _data fills a table, and the slot of the same name runs once per row, reading the cells with
 * QFETCH. Release rows go through parse, newest and downloadPage in that order, each step taking
 * what the one before returned. The helpers feed() and item() supply a valid RSS frame, which the
 * malformed rows either damage or bypass.
 */
#include <QtTest>

#include "data/appcast.h"

namespace {

// Base for relative links: a link that starts with a slash keeps this scheme and host and replaces
// both the path and the query.
const QUrl kFeed(QStringLiteral("https://api.velka.example/appcast?osType=Windows"));

// A feed around the given items, with the namespaces a real one declares.
QByteArray feed(const QByteArray &items)
{
  // The sparkle prefix has to be declared here, because parse treats an undeclared one as an
  // error. The channel carries its own title, link and atom:link, so a parser that mixed them up
  // with an item's would fail the rows that compare titles and pages.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\""
         " xmlns:atom=\"http://www.w3.org/2005/Atom\">\n"
         "<channel><title>Velka VPN</title><link>https://www.velka.example</link>"
         "<atom:link href=\"https://api.velka.example/appcast\" rel=\"self\"/>\n" +
         items + "</channel></rss>\n";
}

// An item in the common form: versions as elements, one enclosure for one system.
QByteArray item(const QByteArray &title, const QByteArray &shortVersion, const QByteArray &version, const QByteArray &os,
                const QByteArray &link = QByteArray())
{
  // Arguments are pasted in without escaping, so they must already be valid XML text. A bare
  // ampersand in a title would make the whole feed malformed.
  QByteArray xml = "<item><title>" + title + "</title>";
  // Tests for null, not empty: the default argument leaves the element out, while an empty literal
  // would write an empty link element.
  if (!link.isNull()) xml += "<link>" + link + "</link>";
  // An empty version leaves its element out, so a row can give the build, the short version or
  // both.
  if (!version.isEmpty()) xml += "<sparkle:version>" + version + "</sparkle:version>";
  if (!shortVersion.isEmpty()) xml += "<sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>";
  // The title doubles as the file name. sparkle:os is written even when os is empty, so these
  // items cover an empty attribute, and the handwritten ones further down cover a missing one.
  xml += "<enclosure url=\"https://dl.velka.example/" + title + ".exe\" sparkle:os=\"" + os +
         "\" length=\"1\" type=\"application/octet-stream\"/>";
  return xml + "</item>\n";
}

} // namespace

class TestAppcast : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // The running client is 1.4.2, build 57, on Windows.
  void choosesTheRelease_data()
  {
    // A bare string literal streamed into a row becomes a QString, which is why handwritten items
    // are wrapped in QByteArray: a cell's type must match its column's.
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("title"); // empty: nothing newer
    QTest::addColumn<QString>("page");  // empty: no address that may be opened

    // The winner stands in the middle, so simply taking the first or the last item would fail.
    QTest::newRow("the newest of several, in any order") << item("a", "1.5.0", "60", "windows", "https://www.velka.example/a") +
                                                                item("b", "2.0.0", "90", "windows", "https://www.velka.example/b") +
                                                                item("c", "1.10.0", "70", "windows", "https://www.velka.example/c")
                                                         << "b"
                                                         << "https://www.velka.example/b";
    // Neither item has a build, so the short version alone decides. As text "1.10" would sort
    // before "1.9"; as numbers 10 beats 9.
    QTest::newRow("numbers, not text: 1.10 after 1.9") << item("new", "1.10", "", "windows", "https://www.velka.example/new") +
                                                              item("old", "1.9", "", "windows", "https://www.velka.example/old")
                                                       << "new"
                                                       << "https://www.velka.example/new";
    QTest::newRow("older and equal releases are passed over")
        << item("older", "1.4.1", "99", "windows", "https://x.example/1") + item("same", "1.4.2", "57", "windows", "https://x.example/2") +
               item("same, no build", "", "1.4.2", "windows", "https://x.example/3") +
               item("padded", "1.4.2.0", "", "windows", "https://x.example/4")
        << ""
        << "";
    // Short versions tie at 1.4.2, so the builds decide, 58 against 57.
    QTest::newRow("the same version with a later build")
        << item("rebuild", "1.4.2", "58", "windows", "https://x.example/rebuild") << "rebuild"
        << "https://x.example/rebuild";
    // The system has to be filtered before the highest version is picked. Picking first would
    // settle on 9.0.0 for macOS and then leave nothing for Windows.
    QTest::newRow("a newer release for another system is passed over")
        << item("mac", "9.0.0", "900", "macos", "https://x.example/mac") + item("win", "1.5.0", "60", "windows", "https://x.example/win")
        << "win"
        << "https://x.example/win";
    QTest::newRow("a system with its architecture, any case") << item("x64", "1.5.0", "60", "Windows-x64", "https://x.example/x64") << "x64"
                                                              << "https://x.example/x64";
    QTest::newRow("no system named: for every system") << item("any", "1.5.0", "60", "", "https://x.example/any") << "any"
                                                       << "https://x.example/any";
    // The item's own 1.0.0 is older than the running 1.4.2, so the row would choose nothing if
    // that value were used. The enclosure's 1.6.0 makes it newer.
    QTest::newRow("versions on the enclosure win over the item's")
        << QByteArray("<item><title>enc</title><link>https://x.example/enc</link><sparkle:version>1.0.0</sparkle:version>"
                      "<enclosure url=\"https://dl.x.example/enc.exe\" sparkle:version=\"61\" sparkle:shortVersionString=\"1.6.0\""
                      " sparkle:os=\"windows\"/></item>")
        << "enc"
        << "https://x.example/enc";
    // The short version comes from the item and the builds from the enclosures. With no link, the
    // page reveals which enclosure was taken; the macOS one stands first, so taking the first
    // would fail.
    QTest::newRow("one item, an enclosure per system")
        << QByteArray("<item><title>both</title><sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
                      "<enclosure url=\"https://dl.x.example/mac.dmg\" sparkle:version=\"200\" sparkle:os=\"macos\"/>"
                      "<enclosure url=\"https://dl.x.example/win.exe\" sparkle:version=\"200\" sparkle:os=\"windows\"/></item>")
        << "both"
        << "https://dl.x.example/win.exe";
    QTest::newRow("without a version the item is passed over")
        << QByteArray("<item><title>bare</title><link>https://x.example/bare</link><enclosure url=\"https://x.example/bare.exe\"/></item>")
        << ""
        << "";
    // The expected address contains a space. Both sides are compared as QUrl, which parses it
    // tolerantly, not as text.
    QTest::newRow("no link: the enclosure's address") << item("enclosure only", "1.5.0", "60", "windows") << "enclosure only"
                                                      << "https://dl.velka.example/enclosure only.exe";
    // Also shows how a lone sparkle:version is used: 1.5.0 is held against the running version
    // 1.4.2. Held against build 57 it would lose, and no item would be chosen.
    QTest::newRow("atom:link is not the item's link")
        << QByteArray("<item><title>atom</title><atom:link href=\"https://elsewhere.example/\"/>"
                      "<enclosure url=\"https://dl.x.example/atom.exe\" sparkle:version=\"1.5.0\"/></item>")
        << "atom"
        << "https://dl.x.example/atom.exe";
    QTest::newRow("a relative link, from the feed's address")
        << item("relative", "1.5.0", "60", "windows", "/download/windows") << "relative"
        << "https://api.velka.example/download/windows";
    // Refusal concerns the address only: the release is still chosen and its title reported, but
    // the page is an empty QUrl.
    QTest::newRow("a javascript link is refused") << item("js", "1.5.0", "60", "windows", "javascript:alert(1)") << "js"
                                                  << "";
    QTest::newRow("a file link is refused") << item("file", "1.5.0", "60", "windows", "file:///C:/Windows/System32/calc.exe") << "file"
                                            << "";
    QTest::newRow("a program's scheme is refused")
        << item("app", "1.5.0", "60", "windows", "ms-appinstaller:?source=https://x.example/a.msix") << "app"
        << "";
    // The enclosure's https address would be acceptable by itself. It stands in only for a missing
    // link, never for one that was refused.
    QTest::newRow("a refused link does not fall back to the enclosure")
        << QByteArray("<item><title>mixed</title><link>ftp://x.example/a</link><sparkle:version>1.5.0</sparkle:version>"
                      "<enclosure url=\"https://dl.x.example/a.exe\"/></item>")
        << "mixed"
        << "";
    // A channel without items is a valid feed: no error and nothing newer. Zero bytes of input, by
    // contrast, are an error in the malformed table.
    QTest::newRow("no items") << QByteArray() << ""
                              << "";
  }

  void choosesTheRelease()
  {
    QFETCH(QByteArray, items);
    QFETCH(QString, title);
    QFETCH(QString, page);
    const Appcast::Result result = Appcast::parse(feed(items));
    // Checked first because a failed parse returns no items, which the rows expecting an empty
    // title would mistake for "nothing newer".
    QCOMPARE(result.error, QString());
    const std::optional<Appcast::Item> chosen =
        Appcast::newest(result.items, QStringLiteral("Windows"), QStringLiteral("1.4.2"), QStringLiteral("57"));
    // No choice is compared as an empty title. That is unambiguous only while every item in the
    // table has a title, so give new rows one.
    QCOMPARE(chosen ? chosen->title : QString(), title);
    // The page cell is looked at only when something was chosen; in the other rows its value has
    // no effect.
    if (chosen) QCOMPARE(Appcast::downloadPage(*chosen, kFeed), page.isEmpty() ? QUrl() : QUrl(page));
  }

  void readsEveryField()
  {
    // The title is padded with spaces to check trimming. CDATA keeps the markup and &amp; as
    // literal text in the description, so plainText has to strip the tags and decode the entity.
    // Build 150 and version 1.5.0 differ, so swapped fields would show.
    const QByteArray xml =
        feed("<item><title> Velka VPN 1.5.0 </title><link>https://www.velka.example/download</link>"
             "<sparkle:releaseNotesLink>https://www.velka.example/notes/1.5.0</sparkle:releaseNotesLink>"
             "<description><![CDATA[<p>Faster &amp; safer</p>]]></description>"
             "<enclosure url=\"https://dl.velka.example/velka-1.5.0.exe\" sparkle:version=\"150\" sparkle:shortVersionString=\"1.5.0\""
             " sparkle:os=\"windows\"/></item>");
    const Appcast::Result result = Appcast::parse(xml);
    QCOMPARE(result.error, QString());
    // A failed QCOMPARE returns from the slot, so first() is not reached on an empty list.
    QCOMPARE(result.items.size(), 1);
    const Appcast::Item &item = result.items.first();
    QCOMPARE(item.title, QStringLiteral("Velka VPN 1.5.0"));
    QCOMPARE(item.version, QStringLiteral("150"));
    QCOMPARE(item.shortVersion, QStringLiteral("1.5.0"));
    QCOMPARE(item.os, QStringLiteral("windows"));
    QCOMPARE(item.link, QUrl(QStringLiteral("https://www.velka.example/download")));
    QCOMPARE(item.enclosureUrl, QUrl(QStringLiteral("https://dl.velka.example/velka-1.5.0.exe")));
    QCOMPARE(item.releaseNotesLink, QUrl(QStringLiteral("https://www.velka.example/notes/1.5.0")));
    QCOMPARE(Appcast::plainText(item.description), QStringLiteral("Faster & safer"));
    QCOMPARE(item.enclosureLength, -1); // neither given
    QVERIFY(item.edSignature.isEmpty());
  }

  // The enclosure's length and signature, which the package is checked against; a value that is
  // not a number or not base64 reads as absent.
  void readsTheLengthAndSignature_data()
  {
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("signature");
    // Raw bytes, while the attribute carries base64: 64 bytes become 88 characters ending in two
    // padding signs. The parsed field must hold the decoded bytes.
    const QByteArray signature(64, '\x5a');
    QTest::newRow("both") << "length=\"1048576\" sparkle:edSignature=\"" + signature.toBase64() + "\"" << qint64(1048576) << signature;
    // The leading digit is not salvaged: "1 MB" gives -1, not 1.
    QTest::newRow("length not a number") << QByteArray("length=\"1 MB\"") << qint64(-1) << QByteArray();
    QTest::newRow("negative length") << QByteArray("length=\"-5\"") << qint64(-1) << QByteArray();
    // The two attributes are read independently, so the length of 7 survives a bad signature.
    QTest::newRow("signature not base64") << QByteArray("length=\"7\" sparkle:edSignature=\"not*base64!\"") << qint64(7) << QByteArray();
    QTest::newRow("signature outside the sparkle namespace")
        << "length=\"7\" edSignature=\"" + signature.toBase64() + "\"" << qint64(7) << QByteArray();
  }

  void readsTheLengthAndSignature()
  {
    QFETCH(QByteArray, attributes);
    QFETCH(qint64, length);
    QFETCH(QByteArray, signature);
    const Appcast::Result result = Appcast::parse(feed("<item><title>t</title><enclosure url=\"https://dl.velka.example/v.exe\" "
                                                       "sparkle:version=\"150\" " +
                                                       attributes + "/></item>"));
    // An unreadable length or signature does not make the feed malformed; the item is kept with
    // that field absent.
    QCOMPARE(result.error, QString());
    QCOMPARE(result.items.size(), 1);
    QCOMPARE(result.items.first().enclosureLength, length);
    QCOMPARE(result.items.first().edSignature, signature);
  }

  void malformedFeeds_data()
  {
    QTest::addColumn<QByteArray>("xml");
    // Newer than any running version in these tests and meant for Windows, so it would be an
    // attractive choice if it leaked out of a broken feed.
    const QByteArray good = item("ok", "9.0.0", "900", "windows", "https://x.example/ok");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("%%% this is not a feed %%%");
    // Cutting off the closing tags ends the document inside the second item, after the first has
    // been read completely.
    QTest::newRow("broken after a good item") << feed(good + "<item><title>cut</title>").replace("</channel></rss>\n", "");
    QTest::newRow("mismatched tags") << feed(good + "<item><title>x</item>");
    QTest::newRow("undeclared prefix") << QByteArray(
        "<rss version=\"2.0\"><channel><item><sparkle:version>9</sparkle:version></item></channel></rss>");
    // A reader that stopped at the closing rss tag would miss the second root element and accept
    // this.
    QTest::newRow("content after the feed") << feed(good) + "<rss/>";
    // Well-formed XML, as is the next row: these two are refused for their structure, not their
    // syntax.
    QTest::newRow("an Atom feed") << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/></feed>");
    QTest::newRow("RSS without a channel") << QByteArray("<rss version=\"2.0\"><item/></rss>");
  }

  // Nothing of a malformed feed is used, not even its good part, and the error says why.
  void malformedFeeds()
  {
    QFETCH(QByteArray, xml);
    const Appcast::Result result = Appcast::parse(xml);
    QVERIFY(result.items.isEmpty());
    QVERIFY2(!result.error.isEmpty(), "a malformed feed must say what is wrong");
  }

  void versions_data()
  {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // 2 lies outside the real results -1, 0 and 1, so it can stand for an empty optional.
    QTest::addColumn<int>("order"); // 2: cannot be compared
    QTest::newRow("numeric parts") << "1.10"
                                   << "1.9" << 1;
    QTest::newRow("missing parts are zero") << "1.2"
                                            << "1.2.0" << 0;
    QTest::newRow("text after the digits") << "2.0-beta"
                                           << "2.0" << 0;
    QTest::newRow("leading zeros") << "1.007"
                                   << "1.7" << 0;
    // The second part exceeds the largest unsigned 64-bit value, about 1.8 times 10 to the 19th,
    // so converting it to a built-in integer would overflow.
    QTest::newRow("longer than 64 bits") << "1.99999999999999999999"
                                         << "1.2" << 1;
    QTest::newRow("fewer parts, larger") << "10"
                                         << "9.9.9" << 1;
    QTest::newRow("smaller") << "0.9.9"
                             << "1" << -1;
    QTest::newRow("no number") << "beta"
                               << "1.0" << 2;
    QTest::newRow("empty") << ""
                           << "1.0" << 2;
  }

  void versions()
  {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Appcast::compareVersions(a, b).value_or(2), order);
    // Swapping the arguments must flip the sign; equal versions stay 0. Rows marked 2 are left
    // out, since -2 is not a possible result.
    if (order != 2) QCOMPARE(Appcast::compareVersions(b, a).value_or(2), -order);
  }

  void notesAsPlainText_data()
  {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    // Line breaks and indentation in the markup collapse to single spaces; new lines come from the
    // block tags and br.
    QTest::newRow("paragraphs and breaks") << "<h2>Velka 1.5</h2>\n  <p>Faster\n connects<br/>Fixes</p>"
                                           << "Velka 1.5\nFaster connects\nFixes";
    QTest::newRow("lists") << "<ul><li>One</li><li>Two</li></ul>" << QStringLiteral("• One\n• Two");
    // Decoding after the tags are gone keeps &lt;b&gt; as visible text instead of stripping it as
    // a tag. It happens once: &amp;amp; becomes &amp;, not a bare ampersand. The two Chinese
    // characters cover hexadecimal and decimal references.
    QTest::newRow("entities after the tags") << "<p>a &lt;b&gt; &amp;amp; &#x4E2D;&#25991;&nbsp;!</p>"
                                             << QStringLiteral("a <b> &amp; 中文 !");
    QTest::newRow("scripts, styles and comments go whole")
        << "<style>p{color:red}</style><p>Shown</p><script>alert('x')</script><!-- hidden -->"
        << "Shown";
    // Without tags the line breaks count. Two blank lines shrink to one, and the trailing break is
    // dropped.
    QTest::newRow("plain text keeps its lines") << "1. Faster\n\n\n2. Fixes\n"
                                                << "1. Faster\n\n2. Fixes";
    QTest::newRow("a lone less-than sign is text") << "a < b"
                                                   << "a < b";
  }

  void notesAsPlainText()
  {
    QFETCH(QString, description);
    QFETCH(QString, text);
    QCOMPARE(Appcast::plainText(description), text);
  }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include must follow
// the class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestAppcast)
#include "test_appcast.moc"
