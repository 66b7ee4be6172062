/*
 * Turns the service's Chinese texts into English by substitution from one fixed table, and only
 * when the interface language is English. of() makes that choice and hands the text to
 * toEnglish(), which first looks the entire text up in a hash and otherwise runs the ordered
 * fragments, the brackets and the daily price pattern over a copy. Both tables are built on first
 * use from the same list and do not change afterwards. Chinese that no entry covers stays in the
 * result as it came.
 */
#include "text/backend_i18n.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

#include "l10n/texts.h"

namespace {

using Fragment = std::pair<QString, QString>;

// The fragments the service uses in names and plan titles, ordered longest first.
const std::vector<Fragment> &fragments()
{
  // The lambda runs once, on the first call; C++ guards this initialisation against concurrent
  // callers, and later calls only return the reference.
  static const std::vector<Fragment> table = [] {
    // Each key holds Chinese characters and no English value does, so a later replacement cannot
    // alter what an earlier one put in. New entries must keep to this.
    std::vector<Fragment> t = {
        {QStringLiteral("自动匹配"), QStringLiteral("Auto match")},
        {QStringLiteral("推荐线路"), QStringLiteral("Recommended")},
        {QStringLiteral("香港"), QStringLiteral("Hong Kong")},
        {QStringLiteral("台湾"), QStringLiteral("Taiwan")},
        {QStringLiteral("日本"), QStringLiteral("Japan")},
        {QStringLiteral("美国"), QStringLiteral("United States")},
        {QStringLiteral("新加坡"), QStringLiteral("Singapore")},
        {QStringLiteral("英国"), QStringLiteral("United Kingdom")},
        {QStringLiteral("泰国"), QStringLiteral("Thailand")},
        {QStringLiteral("越南"), QStringLiteral("Vietnam")},
        {QStringLiteral("韩国"), QStringLiteral("South Korea")},
        {QStringLiteral("澳大利亚"), QStringLiteral("Australia")},
        {QStringLiteral("澳洲"), QStringLiteral("Australia")},
        {QStringLiteral("德国"), QStringLiteral("Germany")},
        {QStringLiteral("法国"), QStringLiteral("France")},
        {QStringLiteral("加拿大"), QStringLiteral("Canada")},
        {QStringLiteral("印度"), QStringLiteral("India")},
        {QStringLiteral("菲律宾"), QStringLiteral("Philippines")},
        {QStringLiteral("马来西亚"), QStringLiteral("Malaysia")},
        {QStringLiteral("印尼"), QStringLiteral("Indonesia")},
        {QStringLiteral("印度尼西亚"), QStringLiteral("Indonesia")},
        {QStringLiteral("俄罗斯"), QStringLiteral("Russia")},
        {QStringLiteral("荷兰"), QStringLiteral("Netherlands")},
        {QStringLiteral("土耳其"), QStringLiteral("Turkey")},
        {QStringLiteral("阿根廷"), QStringLiteral("Argentina")},
        {QStringLiteral("巴西"), QStringLiteral("Brazil")},
        {QStringLiteral("墨西哥"), QStringLiteral("Mexico")},
        {QStringLiteral("意大利"), QStringLiteral("Italy")},
        {QStringLiteral("西班牙"), QStringLiteral("Spain")},
        {QStringLiteral("瑞士"), QStringLiteral("Switzerland")},
        {QStringLiteral("瑞典"), QStringLiteral("Sweden")},
        {QStringLiteral("波兰"), QStringLiteral("Poland")},
        {QStringLiteral("阿联酋"), QStringLiteral("UAE")},
        {QStringLiteral("迪拜"), QStringLiteral("Dubai")},
        {QStringLiteral("南非"), QStringLiteral("South Africa")},
        {QStringLiteral("柬埔寨"), QStringLiteral("Cambodia")},
        {QStringLiteral("老挝"), QStringLiteral("Laos")},
        {QStringLiteral("缅甸"), QStringLiteral("Myanmar")},
        {QStringLiteral("澳门"), QStringLiteral("Macao")},
        {QStringLiteral("中国"), QStringLiteral("China")},
        {QStringLiteral("大陆"), QStringLiteral("Mainland")},
        {QStringLiteral("洛杉矶"), QStringLiteral("Los Angeles")},
        {QStringLiteral("纽约"), QStringLiteral("New York")},
        {QStringLiteral("硅谷"), QStringLiteral("Silicon Valley")},
        {QStringLiteral("芝加哥"), QStringLiteral("Chicago")},
        {QStringLiteral("西雅图"), QStringLiteral("Seattle")},
        {QStringLiteral("迈阿密"), QStringLiteral("Miami")},
        {QStringLiteral("伦敦"), QStringLiteral("London")},
        {QStringLiteral("东京"), QStringLiteral("Tokyo")},
        {QStringLiteral("大阪"), QStringLiteral("Osaka")},
        {QStringLiteral("首尔"), QStringLiteral("Seoul")},
        {QStringLiteral("曼谷"), QStringLiteral("Bangkok")},
        {QStringLiteral("河内"), QStringLiteral("Hanoi")},
        {QStringLiteral("胡志明"), QStringLiteral("Ho Chi Minh")},
        {QStringLiteral("孟买"), QStringLiteral("Mumbai")},
        {QStringLiteral("雅加达"), QStringLiteral("Jakarta")},
        {QStringLiteral("吉隆坡"), QStringLiteral("Kuala Lumpur")},
        {QStringLiteral("1周"), QStringLiteral("1 Week")},
        {QStringLiteral("1个月"), QStringLiteral("1 Month")},
        {QStringLiteral("3个月"), QStringLiteral("3 Months")},
        {QStringLiteral("6个月"), QStringLiteral("6 Months")},
        {QStringLiteral("12个月"), QStringLiteral("12 Months")},
        {QStringLiteral("1年"), QStringLiteral("1 Year")},
    };
    // Entries may be listed in any order because this sort puts longer keys first: "印度" is listed
    // before "印度尼西亚" but ends up after it. Keys of equal length keep their listed order.
    std::stable_sort(t.begin(), t.end(), [](const Fragment &a, const Fragment &b) { return a.first.size() > b.first.size(); });
    return t;
  }();
  return table;
}

// The same pairs keyed by their Chinese, for texts that consist of exactly one fragment.
const QHash<QString, QString> &wholeTexts()
{
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const auto &[chinese, english] : fragments())
      t.insert(chinese, english);
    return t;
  }();
  return table;
}

} // namespace

QString BackendI18n::of(const QString &text)
{
  if (text.isEmpty()) return {};
  // Only the part before the first underscore counts, so "en" and "en_US" both select English. The
  // locale is asked for on each call and not kept here.
  const QString language = Texts::localeName().section(QLatin1Char('_'), 0, 0);
  return language == QLatin1String("en") ? toEnglish(text) : text;
}

QString BackendI18n::toEnglish(const QString &text)
{
  // A shortcut: the loop below would give the same text, but only after trying each fragment in
  // turn.
  if (const auto it = wholeTexts().constFind(text); it != wholeTexts().constEnd()) return *it;
  QString result = text;
  // Each pass works on the result of the one before: "香港 1个月" first becomes "香港 1 Month", then
  // "Hong Kong 1 Month".
  for (const auto &[chinese, english] : fragments())
    result.replace(chinese, english);
  // U+FF08 and U+FF09 are the full-width brackets: "12个月（推荐线路）" ends as "12 Months(Recommended)".
  result.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
  // The amount is ASCII digits and points; the blanks may be any white space, full-width included.
  static const QRegularExpression perDay(QStringLiteral("折合\\s*USD\\s*([0-9.]+)\\s*/\\s*天"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  // No table key contains "折合" or "天", so the loop above leaves this pattern intact. The captured
  // amount is copied unchanged: "折合USD3.5/天" becomes "≈ USD 3.5/day".
  result.replace(perDay, QStringLiteral("≈ USD \\1/day"));
  return result;
}
