#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: an RSS 2.0 channel with the Sparkle extensions
// (xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"). Reading it is the
// same on every system; the client only ever offers the release's download page in the
// browser and never runs anything it downloads.
class Appcast
{
public:
  static constexpr const char *sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

  // One release for one system. An item with several enclosures gives one Item per enclosure.
  struct Item
  {
    QString title;
    QString version;      // sparkle:version (of the enclosure when it has one, else of the item)
    QString shortVersion; // sparkle:shortVersionString, the same way; empty when absent
    QString os;           // sparkle:os; empty: any system
    QUrl link;            // the item's <link>: its download page
    QUrl enclosureUrl;
    qint64 enclosureLength = -1; // the enclosure's length in bytes; -1 when absent or not a number
    QByteArray edSignature;      // sparkle:edSignature, decoded: the Ed25519 signature of the file; empty when absent or not base64
    QUrl releaseNotesLink;
    QString description; // as the feed has it, HTML allowed
  };

  struct Result
  {
    QList<Item> items;
    QString error; // empty when the feed was read; items is empty otherwise
  };

  static Result parse(const QByteArray &xml);

  // The newest release for system os ("windows", case ignored) that is newer than the running
  // client (version "1.4.2", build number "57"), or nothing. A release is known by its short
  // version (its version when it has none) and then by its version as a build number:
  // 1.5.0 (build 3) is newer than 1.4.2 (build 57), and 1.4.2 (build 58) is newer than it too.
  // Items without a readable version are passed over.
  static std::optional<Item> newest(const QList<Item> &items, const QString &os, const QString &version, const QString &build);

  // Compares dotted versions numerically ("1.10" > "1.9", "1.2" == "1.2.0"); a part's text
  // after its digits is ignored ("2.0-beta" == "2.0"). Nothing when either has no leading number.
  static std::optional<int> compareVersions(const QString &a, const QString &b);

  // Where the user gets the release: the item's link, or else the enclosure's address,
  // relative addresses taken from the feed's. Only http and https: anything else (file:,
  // javascript:, a custom scheme that starts a program) gives an empty URL.
  static QUrl downloadPage(const Item &item, const QUrl &feed = QUrl());

  // The release notes as plain text: tags dropped (script and style with their content), line
  // breaks for <br> and the ends of blocks, entities decoded, blank runs squeezed.
  static QString plainText(const QString &html);
};
