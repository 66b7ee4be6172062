#include <QtTest>

#include <QtWidgets>
#include <functional>

#include "control/node_logic.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "page/location_page.h"
#include "page/mode_switch.h"
#include "page/node_tile.h"
#include "page_test.h"
#include "ui/kit/flag_icon.h"
#include "ui/kit/svg_icon.h"

namespace {

NodeData location(qint64 id, const QString &name, const QString &key)
{
  NodeData node;
  node.id = id;
  node.name = name;
  node.key = key;
  node.groupName = QStringLiteral("Servers");
  return node;
}

// A list as the service gives it: the automatic node, for every membership, then two countries.
QList<GroupData> someLocations()
{
  GroupData servers;
  servers.name = QStringLiteral("Servers");
  servers.nodeList = QList<NodeData>{location(-1, QStringLiteral("Auto"), QStringLiteral("auto")),
                                     location(11, QStringLiteral("Tokyo"), QStringLiteral("jp")),
                                     location(12, QStringLiteral("Frankfurt"), QStringLiteral("de"))};
  return {servers};
}

} // namespace

// The locations page by itself: the order of the locations, their flags, and the rules of each
// membership. (When the tiles are drawn again as the service's list comes: test_location_page_window.)
class TestLocationPage : public PageTest
{
  Q_OBJECT

private Q_SLOTS:
  // By group sort, then node sort (absent: 0), ties in list order; a node's group by its name.
  void nodeOrder()
  {
    auto node = [](const QString &name, std::optional<qint64> sort, const QString &group) {
      NodeData n;
      n.name = name;
      n.sort = sort;
      n.groupName = group;
      return n;
    };
    GroupData europe;
    europe.name = QStringLiteral("Europe");
    europe.sort = 2;
    europe.nodeList = QList<NodeData>{node("fr", 5, "Europe"), node("de", std::nullopt, "Europe"), node("gb", 5, "Europe")};
    GroupData asia;
    asia.name = QStringLiteral("Asia");
    asia.sort = 1;
    asia.nodeList = QList<NodeData>{node("jp", 3, "Asia")};
    GroupData unnamed; // no name and no sort: sorts as 0, its nodes name no group
    unnamed.nodeList = QList<NodeData>{node("us", 4, ""), node("auto", -1, "")};
    QStringList names;
    for (const NodeData &n : LocationPage::orderedNodes({europe, asia, unnamed}))
      names << *n.name;
    // "" (sort 0): auto (-1), us (4); Asia (1): jp; Europe (2): de (0), fr (5), gb (5).
    QCOMPARE(names, (QStringList{"auto", "us", "jp", "de", "fr", "gb"}));
  }

  void flagChoice_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("source");
    QTest::newRow("a country") << "jp"
                               << "flags/jp.svg";
    QTest::newRow("upper case") << "DE"
                                << "flags/de.svg";
    QTest::newRow("uk is gb") << "uk"
                              << "flags/gb.svg";
    QTest::newRow("auto") << "auto"
                          << "icon_auto";
    QTest::newRow("no flag for it") << "qq"
                                    << "icon_globe";
    QTest::newRow("empty") << ""
                           << "icon_globe";
    QTest::newRow("not a code") << "../../x"
                                << "icon_globe";
  }

  void flagChoice()
  {
    QFETCH(QString, key);
    QFETCH(QString, source);
    const QString found = FlagIcon::source(key);
    if (source.startsWith(QLatin1String("flags/"))) {
      QVERIFY2(found.endsWith(QLatin1Char('/') + source) && QFile::exists(found), qPrintable(found));
    } else {
      QCOMPARE(found, source);
    }
  }

  // Icons and flags are drawn once and then shared; every argument still reaches the picture,
  // so a request that differs in one of them is drawn anew, and a picture too large to keep is
  // drawn each time.
  void artworkIsDrawnOncePerRequest_data()
  {
    using Draw = std::function<QPixmap()>;
    QTest::addColumn<Draw>("first");
    QTest::addColumn<Draw>("other");
    const QColor blue(0x2f, 0x6b, 0xff);
    const auto icon = [](QString name, QSize size, QColor tint, qreal ratio) {
      return Draw([=] { return SvgIcon::pixmap(name, size, tint, ratio); });
    };
    const auto flag = [](QString key, int side) { return Draw([=] { return FlagIcon::pixmap(key, side); }); };
    const QSize check(22, 22);
    QTest::newRow("icon name") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_no", check, blue, 1);
    QTest::newRow("icon size") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", QSize(24, 24), blue, 1);
    QTest::newRow("icon tint") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, QColor(Qt::red), 1);
    QTest::newRow("tint against none") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, QColor(), 1);
    QTest::newRow("tint opacity") << icon("icon_check_yes", check, blue, 1)
                                  << icon("icon_check_yes", check, QColor(0x2f, 0x6b, 0xff, 0x80), 1);
    QTest::newRow("pixel ratio") << icon("icon_check_yes", check, blue, 1) << icon("icon_check_yes", check, blue, 2);
    QTest::newRow("flag country") << flag("jp", 36) << flag("de", 36);
    QTest::newRow("flag size") << flag("jp", 36) << flag("jp", 40);
    QTest::newRow("flag without a file") << flag("jp", 36) << flag("qq", 36);
  }

  void artworkIsDrawnOncePerRequest()
  {
    QFETCH(std::function<QPixmap()>, first);
    QFETCH(std::function<QPixmap()>, other);
    QPixmapCache::clear();
    const QPixmap a = first();
    const QPixmap b = other();
    QVERIFY(!a.isNull() && !b.isNull());
    QCOMPARE(first().cacheKey(), a.cacheKey()); // drawn once
    QVERIFY(a.cacheKey() != b.cacheKey());
    QVERIFY(a.toImage() != b.toImage());
    QPixmapCache::clear();
    QCOMPARE(first().toImage(), a.toImage()); // the kept picture is the one drawn
    const QSize large(SvgIcon::kMostCachedPixels, 2);
    QVERIFY(SvgIcon::pixmap(QStringLiteral("a1"), large).cacheKey() != SvgIcon::pixmap(QStringLiteral("a1"), large).cacheKey());
  }

  // Global mode is for Black Gold (level 3); leaving it is always allowed. Picking a country is
  // for Black Gold; the automatic node is for everyone.
  void modeAndNodeRulesPerLevel_data()
  {
    QTest::addColumn<qint64>("level");
    QTest::addColumn<bool>("global");
    QTest::addColumn<bool>("modeChanges");
    QTest::addColumn<bool>("countryAllowed");
    QTest::newRow("Gold, smart") << qint64(2) << false << false << false;
    QTest::newRow("Gold, stored global") << qint64(2) << true << true << false;
    QTest::newRow("Black Gold, smart") << qint64(3) << false << true << true;
    QTest::newRow("Black Gold, global") << qint64(3) << true << true << true;
  }

  void modeAndNodeRulesPerLevel()
  {
    QFETCH(qint64, level);
    QFETCH(bool, global);
    QFETCH(bool, modeChanges);
    QFETCH(bool, countryAllowed);
    NodeLogic *node = &context().makeNode();
    node->setGroupList(someLocations());
    UserResp user = context().userLogic()->userInfo();
    user.level = level;
    context().userLogic()->setUserInfo(user);
    node->setIsGlobal(global);
    auto *locations = show(new LocationPage(context()));
    QCOMPARE(locations->modeSwitch()->isOn(), !global);
    FakeUiHost &host = context().host;

    QTest::mouseClick(locations->modeSwitch(), Qt::LeftButton);
    if (modeChanges) {
      QCOMPARE(node->isGlobal(), !global);
      QCOMPARE(locations->modeSwitch()->isOn(), global);
      QVERIFY(host.alerts.isEmpty());
    } else {
      QCOMPARE(node->isGlobal(), global);
      QTRY_COMPARE(host.alerts.size(), 1);
      QCOMPARE(host.alerts.first().okText, Texts::current().upgradeSvip());
      QTRY_COMPARE(host.routes, QStringList{QStringLiteral("push /vip")}); // answered OK
      return;
    }

    // A country: with id above 0.
    NodeTile *country = nullptr;
    const QList<NodeData> ordered = LocationPage::orderedNodes(node->groupList());
    for (int i = 0; i < ordered.size(); ++i) {
      if (ordered[i].id.value_or(0) > 0) {
        country = locations->tiles().value(i);
        break;
      }
    }
    QVERIFY(country);
    if (countryAllowed) return; // picking connects: the connect road has tests of its own
    host.alertAnswers << false; // Cancel
    QTest::mouseClick(country, Qt::LeftButton);
    QTRY_COMPARE(host.alerts.size(), 1);
    QCOMPARE(host.alerts.first().content, Texts::current().locationSvipOnly());
    QVERIFY(host.routes.isEmpty()); // the page stays
  }
};

QTEST_MAIN(TestLocationPage)
#include "test_location_page.moc"
