#include "data/appcast.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

#include "text/web_address.h"

namespace {

struct Enclosure
{
  QString url;
  QString version;
  QString shortVersion;
  QString os;
  QString length;
  QString edSignature;
};

QString elementText(QXmlStreamReader &reader)
{
  return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// One <item>: its own fields, then one entry per enclosure (the enclosure's sparkle
// attributes win over the item's elements).
void readItem(QXmlStreamReader &reader, QList<Appcast::Item> &items)
{
  const QString sparkle = QLatin1String(Appcast::sparkleNamespace);
  Appcast::Item item;
  QList<Enclosure> enclosures;
  while (reader.readNextStartElement()) {
    const QStringView ns = reader.namespaceUri();
    const QStringView name = reader.name();
    if (ns.isEmpty()) {
      if (name == QLatin1String("title")) {
        item.title = elementText(reader);
      } else if (name == QLatin1String("link")) {
        item.link = QUrl(elementText(reader));
      } else if (name == QLatin1String("description")) {
        item.description = reader.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (name == QLatin1String("enclosure")) {
        const QXmlStreamAttributes attributes = reader.attributes();
        Enclosure e;
        e.url = attributes.value(QLatin1String("url")).trimmed().toString();
        e.version = attributes.value(sparkle, QLatin1String("version")).trimmed().toString();
        e.shortVersion = attributes.value(sparkle, QLatin1String("shortVersionString")).trimmed().toString();
        e.os = attributes.value(sparkle, QLatin1String("os")).trimmed().toString();
        e.length = attributes.value(QLatin1String("length")).trimmed().toString();
        e.edSignature = attributes.value(sparkle, QLatin1String("edSignature")).trimmed().toString();
        enclosures << e;
        reader.skipCurrentElement();
      } else {
        reader.skipCurrentElement();
      }
    } else if (ns == sparkle) {
      if (name == QLatin1String("version"))
        item.version = elementText(reader);
      else if (name == QLatin1String("shortVersionString"))
        item.shortVersion = elementText(reader);
      else if (name == QLatin1String("os"))
        item.os = elementText(reader);
      else if (name == QLatin1String("releaseNotesLink"))
        item.releaseNotesLink = QUrl(elementText(reader));
      else
        reader.skipCurrentElement();
    } else {
      reader.skipCurrentElement(); // atom:link and the like are not the item's link
    }
  }
  if (enclosures.isEmpty()) {
    items << item;
    return;
  }
  for (const Enclosure &e : std::as_const(enclosures)) {
    Appcast::Item one = item;
    one.enclosureUrl = QUrl(e.url);
    if (!e.version.isEmpty()) one.version = e.version;
    if (!e.shortVersion.isEmpty()) one.shortVersion = e.shortVersion;
    if (!e.os.isEmpty()) one.os = e.os;
    bool ok = false;
    const qint64 length = e.length.toLongLong(&ok, 10);
    one.enclosureLength = ok && length >= 0 ? length : -1;
    // Strict base64: a signature that is not is no signature.
    const auto signature = QByteArray::fromBase64Encoding(e.edSignature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (signature) one.edSignature = *signature;
    items << one;
  }
}

// The digits a version part starts with, without leading zeros; nothing when it has none.
std::optional<QString> numberPart(QStringView part)
{
  qsizetype digits = 0;
  while (digits < part.size() && part.at(digits).isDigit() && part.at(digits).unicode() < 128)
    ++digits;
  if (digits == 0) return std::nullopt;
  QStringView number = part.first(digits);
  while (number.size() > 1 && number.front() == QLatin1Char('0'))
    number = number.sliced(1);
  return number.toString();
}

bool matchesOs(const QString &itemOs, const QString &os)
{
  if (itemOs.isEmpty()) return true;
  const QString family = itemOs.section(QLatin1Char('-'), 0, 0); // "windows-x64": the system is what counts
  return family.compare(os, Qt::CaseInsensitive) == 0;
}

// The two keys a release is ordered by: its shown version, then its version as a build
// number when it also has a short version.
QString shownVersion(const Appcast::Item &item)
{
  return item.shortVersion.isEmpty() ? item.version : item.shortVersion;
}

QString buildOf(const Appcast::Item &item)
{
  return item.shortVersion.isEmpty() ? QString() : item.version;
}

QString decodeEntities(const QString &text)
{
  static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8}|[a-zA-Z]{2,8});"));
  QString out;
  qsizetype at = 0;
  for (auto it = entity.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).sliced(at, m.capturedStart() - at);
    at = m.capturedEnd();
    const QString name = m.captured(1);
    if (name.startsWith(QLatin1Char('#'))) {
      bool ok = false;
      const uint code = name.at(1).toLower() == QLatin1Char('x') ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
      const bool valid = ok && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
      const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
      out += QString::fromUcs4(&c, 1);
    } else if (name == QLatin1String("amp")) {
      out += QLatin1Char('&');
    } else if (name == QLatin1String("lt")) {
      out += QLatin1Char('<');
    } else if (name == QLatin1String("gt")) {
      out += QLatin1Char('>');
    } else if (name == QLatin1String("quot")) {
      out += QLatin1Char('"');
    } else if (name == QLatin1String("apos")) {
      out += QLatin1Char('\'');
    } else if (name == QLatin1String("nbsp")) {
      out += QLatin1Char(' ');
    } else {
      out += m.captured(0); // an entity we do not know stays as written
    }
  }
  out += QStringView(text).sliced(at);
  return out;
}

} // namespace

Appcast::Result Appcast::parse(const QByteArray &xml)
{
  Result result;
  QXmlStreamReader reader(xml);
  reader.setNamespaceProcessing(true);
  QList<Item> items;
  bool channel = false;
  if (reader.readNextStartElement()) {
    if (reader.name() != QLatin1String("rss") || !reader.namespaceUri().isEmpty()) {
      result.error = QStringLiteral("the feed is not RSS: its root element is <%1>").arg(reader.qualifiedName());
      return result;
    }
    while (reader.readNextStartElement()) {
      if (reader.name() == QLatin1String("channel") && reader.namespaceUri().isEmpty()) {
        channel = true;
        while (reader.readNextStartElement()) {
          if (reader.name() == QLatin1String("item") && reader.namespaceUri().isEmpty())
            readItem(reader, items);
          else
            reader.skipCurrentElement();
        }
      } else {
        reader.skipCurrentElement();
      }
    }
  }
  while (!reader.atEnd() && !reader.hasError())
    reader.readNext(); // what follows the root must be well-formed too
  if (reader.hasError()) {
    result.error = QStringLiteral("not well-formed XML at line %1, column %2: %3")
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber())
                       .arg(reader.errorString());
    return result;
  }
  if (!channel) {
    result.error = QStringLiteral("the feed has no <channel>");
    return result;
  }
  result.items = items;
  return result;
}

std::optional<int> Appcast::compareVersions(const QString &a, const QString &b)
{
  const QStringList left = a.trimmed().split(QLatin1Char('.'));
  const QStringList right = b.trimmed().split(QLatin1Char('.'));
  if (!numberPart(left.first()) || !numberPart(right.first())) return std::nullopt;
  const qsizetype n = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < n; ++i) {
    // A missing part, or one without digits, counts as 0.
    const QString x = i < left.size() ? numberPart(left.at(i)).value_or(QStringLiteral("0")) : QStringLiteral("0");
    const QString y = i < right.size() ? numberPart(right.at(i)).value_or(QStringLiteral("0")) : QStringLiteral("0");
    // Numbers of any length: the longer one (without leading zeros) is the larger.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

std::optional<Appcast::Item> Appcast::newest(const QList<Item> &items, const QString &os, const QString &version, const QString &build)
{
  // >0 when a is newer than b; nothing when a cannot be ordered.
  const auto order = [](const QString &aShown, const QString &aBuild, const QString &bShown, const QString &bBuild) -> std::optional<int> {
    const std::optional<int> shown = compareVersions(aShown, bShown);
    if (!shown || *shown != 0) return shown;
    if (aBuild.isEmpty()) return 0; // a release without a build number is not newer than the same version
    return compareVersions(aBuild, bBuild.isEmpty() ? QStringLiteral("0") : bBuild).value_or(0);
  };
  std::optional<Item> best;
  for (const Item &item : items) {
    if (!matchesOs(item.os, os)) continue;
    const std::optional<int> againstRunning = order(shownVersion(item), buildOf(item), version, build);
    if (!againstRunning || *againstRunning <= 0) continue;
    if (!best || order(shownVersion(item), buildOf(item), shownVersion(*best), buildOf(*best)).value_or(0) > 0) best = item;
  }
  return best;
}

QUrl Appcast::downloadPage(const Item &item, const QUrl &feed)
{
  QUrl page = !item.link.isEmpty() ? item.link : item.enclosureUrl;
  if (page.isEmpty() || !page.isValid()) return {};
  if (page.isRelative() && feed.isValid()) page = feed.resolved(page);
  return WebAddress::isWeb(page) ? page : QUrl();
}

QString Appcast::plainText(const QString &html)
{
  static const QRegularExpression anyTag(QStringLiteral("<[a-zA-Z/!][^>]*>"));
  QString text = html;
  if (anyTag.match(text).hasMatch()) {
    static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b[^>]*>.*?</\\1\\s*>|<!--.*?-->"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral("</(p|div|li|h[1-6]|tr|ul|ol|table|blockquote|pre)\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listItem(QStringLiteral("<li\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // In HTML the source's line breaks are spaces; the markup says where lines end.
    text.remove(hidden);
    text.replace(space, QStringLiteral(" "));
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.replace(listItem, QStringLiteral("• "));
    text.remove(anyTag);
  }
  text = decodeEntities(text);
  QStringList lines;
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.simplified();
    if (trimmed.isEmpty() && (lines.isEmpty() || lines.last().isEmpty())) continue; // one blank line at most
    lines << trimmed;
  }
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines.join(QLatin1Char('\n'));
}
