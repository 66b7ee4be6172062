/*
 * Checks how loosely typed JSON becomes the client's records, and that the saved state reads back
 * unchanged. Single values are converted leniently, while list fields throw TypeError when they or
 * their elements have the wrong shape. A failed conversion therefore shows up as an absent value,
 * sometimes with a line in the velka.json log that LogCapture collects, or as an exception. The
 * tests build up from single values through records and nested lists to the whole GlobalData and
 * the reply envelope.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include "log_capture.h"
#include "model/base_resp.h"
#include "model/json_convert_registry.h"
#include "velka_build_config.h"

using namespace JsonConvert;

namespace {

// JSON written with single quotes, to keep the cases readable.
Json parse(const char *text)
{
  // Every apostrophe is replaced, so a test text cannot contain one as data.
  return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Renders a conversion result so that one text column can hold results of any kind. Text is put in
// quotes, which keeps the string '42' apart from the number 42 and from the mark for an absent
// value.
template<class T> QString show(const std::optional<T> &v)
{
  if (!v) return QStringLiteral("<absent>");
  // The branches must be chosen at compile time, since each one compiles only for some types.
  // Doubles go through the JSON writer because QString::number would print 10.0 as "10" and hide
  // that the value is fractional in type.
  if constexpr (std::is_same_v<T, QString>)
    return QStringLiteral("'%1'").arg(*v);
  else if constexpr (std::is_same_v<T, bool>)
    return *v ? QStringLiteral("true") : QStringLiteral("false");
  else if constexpr (std::is_same_v<T, double>)
    return QString::fromStdString(Json(*v).dump());
  else
    return QString::number(*v);
}

// The kind strings are also the type names inside the log lines: convertsLeniently searches for
// "asT<" followed by the kind. Renaming one here breaks that count.
QString convertAs(const QString &kind, const Json &value)
{
  if (kind == QLatin1String("String")) return show(convert<QString>(value));
  if (kind == QLatin1String("int")) return show(convert<qint64>(value));
  if (kind == QLatin1String("double")) return show(convert<double>(value));
  if (kind == QLatin1String("bool")) return show(convert<bool>(value));
  // qFatal ends the program, so no return value is needed after it.
  qFatal("unknown kind");
}

} // namespace

// The slots share no members; each builds its own JSON, so any one of them can be run alone.
class TestJsonConvert : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void convertsLeniently_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // Whether the failure leaves a log line. It depends on the target: the failing int rows are
    // silent, the failing double rows are logged.
    QTest::addColumn<bool>("logged");

    QTest::newRow("int from int") << "int" << QByteArray("10") << "10" << false;
    QTest::newRow("int from text 3") << "int" << QByteArray("'3'") << "3" << false;
    // Text with a fraction is cut, not rounded: 3.7 gives 3, and in the next row -3.7 gives -3,
    // where rounding down would give -4.
    QTest::newRow("int from text 3.7 truncates") << "int" << QByteArray("'3.7'") << "3" << false;
    QTest::newRow("int from text -3.7 truncates toward zero") << "int" << QByteArray("'-3.7'") << "-3" << false;
    QTest::newRow("int from text abc is absent, silently") << "int" << QByteArray("'abc'") << "<absent>" << false;
    QTest::newRow("int from fraction 12.9") << "int" << QByteArray("12.9") << "12" << false;
    QTest::newRow("int from boolean is absent") << "int" << QByteArray("true") << "<absent>" << false;
    QTest::newRow("int from null is absent") << "int" << QByteArray("null") << "<absent>" << false;
    QTest::newRow("double from whole 10") << "double" << QByteArray("10") << "10.0" << false;
    QTest::newRow("double from text 9.9") << "double" << QByteArray("'9.9'") << "9.9" << false;
    QTest::newRow("double from text x is absent, logged") << "double" << QByteArray("'x'") << "<absent>" << true;
    QTest::newRow("double from boolean is absent, logged") << "double" << QByteArray("false") << "<absent>" << true;
    QTest::newRow("text from 42") << "String" << QByteArray("42") << "'42'" << false;
    // The number is already a double when it is converted, so the trailing zero of 9.50 is lost.
    // The next row shows that a whole double still keeps its ".0".
    QTest::newRow("text from 9.50") << "String" << QByteArray("9.50") << "'9.5'" << false;
    QTest::newRow("text from 10.0 keeps .0") << "String" << QByteArray("10.0") << "'10.0'" << false;
    QTest::newRow("text from true") << "String" << QByteArray("true") << "'true'" << false;
    QTest::newRow("text from object") << "String" << QByteArray("{'a':1}") << "'{\"a\":1}'" << false;
    QTest::newRow("flag from 1") << "bool" << QByteArray("1") << "true" << false;
    QTest::newRow("flag from text 0") << "bool" << QByteArray("'0'") << "false" << false;
    QTest::newRow("flag from text true") << "bool" << QByteArray("'true'") << "true" << false;
    // Matching is case-sensitive, and an unrecognised text gives false, not an absent value.
    QTest::newRow("flag from text True") << "bool" << QByteArray("'True'") << "false" << false;
    QTest::newRow("flag from text yes") << "bool" << QByteArray("'yes'") << "false" << false;
    QTest::newRow("flag from 2") << "bool" << QByteArray("2") << "false" << false;
    // Only the integer 1 counts as true among numbers; 1.0 is stored as a double and gives false.
    QTest::newRow("flag from 1.0") << "bool" << QByteArray("1.0") << "false" << false;
  }

  void convertsLeniently()
  {
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QFETCH(bool, logged);
    LogCapture log("velka.json");
    QCOMPARE(convertAs(kind, parse(json.constData())), expected);
    // The first count looks for the line of this kind, the second makes sure that nothing else was
    // logged alongside it.
    QCOMPARE(log.count(QStringLiteral("asT<%1> ").arg(kind)), logged ? 1 : 0);
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
  }

  void recordFieldsTakeConvertedValues()
  {
    // Each value has the wrong JSON type on purpose: text for a number, a number for a flag, a
    // number for text.
    const auto user = UserResp::fromJson(parse("{'level':'2','havePassword':1,'username':7}"));
    QCOMPARE(user.level, 2);
    QCOMPARE(user.havePassword, std::optional<bool>(true));
    QCOMPARE(user.username, std::optional<QString>(QStringLiteral("7")));
    // level is a plain number, not an optional, so null leaves it at its default of 0.
    QCOMPARE(UserResp::fromJson(parse("{'level':null}")).level, 0);

    // The same 12.5 is converted in both directions: text to double for priceAccount, number to
    // text for price.
    const auto vip = VipData::fromJson(parse("{'priceAccount':'12.5','price':12.5,'isYes':'1'}"));
    QCOMPARE(vip.priceAccount, std::optional<double>(12.5));
    QCOMPARE(vip.price, std::optional<QString>(QStringLiteral("12.5")));
    QCOMPARE(vip.isYes, true);

    const auto msgs = MsgResp::fromJson(parse("{'list':[]}"));
    // An empty list in the reply is present and empty, which is different from an absent one.
    QVERIFY(msgs.list.has_value());
    QVERIFY(msgs.list->isEmpty());
    QCOMPARE(msgs.newTimeDelay, 0);
  }

  void emptyGroupKeepsDefaultsAndWritesEveryKey()
  {
    const auto group = GroupData::fromJson(Json::object());
    QCOMPARE(group.pingValue, 10000);
    QVERIFY(!group.name && !group.nodeList);
    // The expected text fixes the key order as well, and it is not alphabetical, so Json must keep
    // insertion order. Absent fields are written as null, not left out.
    QCOMPARE(QString::fromStdString(group.toJson().dump()).replace(QLatin1Char('"'), QLatin1Char('\'')),
             QStringLiteral("{'name':null,'sort':null,'level':null,'key':null,'portrait':null,'nodeList':null,'pingValue':10000}"));
  }

  // List fields are strict: the failure rises out of the record that owns the list, and is
  // absorbed (the nested record becomes absent, with a log line) one level up.
  void listErrors_data()
  {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("fails");
    // The two counts matter only in rows that do not fail; the others carry zeros that are never
    // compared.
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("urls");

    // Null and a missing key both keep the defaults, here eight built-in addresses. An explicit
    // empty list, two rows down, replaces them with none.
    QTest::newRow("null list keeps the default") << QByteArray("{'groupList':null}") << false << 0 << 8;
    QTest::newRow("missing list keeps the built-in urls") << QByteArray("{}") << false << 0 << 8;
    QTest::newRow("empty list stays empty") << QByteArray("{'baseApiUrlList':[]}") << false << 0 << 0;
    QTest::newRow("object for a list fails") << QByteArray("{'groupList':{}}") << true << 0 << 0;
    QTest::newRow("text for a list fails") << QByteArray("{'baseApiUrlList':'https://a'}") << true << 0 << 0;
    QTest::newRow("null element fails") << QByteArray("{'groupList':[null]}") << true << 0 << 0;
    QTest::newRow("text element in a record list fails") << QByteArray("{'groupList':['x']}") << true << 0 << 0;
    // The list's shape is strict, but its text elements are converted leniently: 1 and 2 become
    // texts.
    QTest::newRow("numbers in a text list are texts") << QByteArray("{'baseApiUrlList':[1,2]}") << false << 0 << 2;
    // The null sits in a line list inside a node inside a group. Each step outward is again a list
    // element, so nothing absorbs the failure and it reaches GlobalData::fromJson.
    QTest::newRow("bad nested list fails the group list")
        << QByteArray("{'groupList':[{'name':'g','nodeList':[{'id':1,'vpn_line_list':[{'id':2},null]}]}]}") << true << 0 << 0;
  }

  void listErrors()
  {
    QFETCH(QByteArray, profile);
    QFETCH(bool, fails);
    QFETCH(int, groups);
    QFETCH(int, urls);
    const Json json = parse(profile.constData());
    if (fails) {
      QVERIFY_THROWS_EXCEPTION(TypeError, GlobalData::fromJson(json));
      // No record exists after the exception, so there are no sizes to compare.
      return;
    }
    const auto data = GlobalData::fromJson(json);
    QCOMPARE(data.tunnel.groupList.size(), groups);
    QCOMPARE(data.service.baseApiUrlList.size(), urls);
  }

  void nestedFailureIsAbsorbedOneLevelUp()
  {
    LogCapture log("velka.json");
    // selectNode's own list is bad: the node is dropped, the profile survives.
    const auto data = GlobalData::fromJson(parse("{'selectNode':{'id':5,'vpn_line_list':[null]},'password':'p'}"));
    // selectNode is a single optional record, not a list element, and that is where the failure
    // stops. The password shows that the other fields of the profile are still read.
    QVERIFY(!data.tunnel.selectNode);
    QCOMPARE(data.account.password, QStringLiteral("p"));
    QCOMPARE(log.count(QStringLiteral("asT<NodeData> ")), 1);

    // A session whose device is not an object keeps the session without its device.
    const auto sessions = UserSessionResp::fromJson(parse("{'list':[{'userId':1,'device':'pc'}]}"));
    QCOMPARE(sessions.list->size(), 1);
    // The device is the text 'pc', not an object. Only that field is lost; the session stays in
    // the list.
    QVERIFY(!sessions.list->first().device);
    QCOMPARE(log.count(QStringLiteral("asT<DeviceResp> ")), 1);

    // The same bad node inside a group's node list fails the group list reply.
    QVERIFY_THROWS_EXCEPTION(TypeError, GroupResp::fromJson(parse("{'list':[{'nodeList':[{'vpn_line_list':[{},null]}]}]}")));
  }

  void defaultStateWritesTwentyKeysInOrder()
  {
    const GlobalData data;
    const Json json = data.toJson();
    QStringList keys;
    for (const auto &item : json.items())
      keys << QString::fromStdString(item.key());
    // The JSON is flat although the C++ state is grouped: token belongs to account, groupList to
    // tunnel, backupDomain to service. A key added, removed or moved in toJson has to be changed
    // here too.
    QCOMPARE(keys, QStringList({"baseApiUrl",
                                "baseApiUrlList",
                                "isGlobal",
                                "token",
                                "userDevice",
                                "userInfo",
                                "selectNode",
                                "autoSelectName",
                                "groupList",
                                "sVipList",
                                "vipList",
                                "password",
                                "userSession",
                                "lastMsgTime",
                                "lastShowTips",
                                "backupDomain",
                                "isManualBackupDomain",
                                "h5Domain",
                                "configData",
                                "isShowCheckNotify",
                                "startAtLogin",
                                "connectAtStart"}));
    QVERIFY(json["token"].is_null());
    QVERIFY(json["selectNode"].is_null());
    // An empty device is still written as an object with all its keys, each null. The cast gives
    // both sides of QCOMPARE the same type.
    QCOMPARE(json["userDevice"].size(), size_t(19));
    for (const auto &v : json["userDevice"])
      QVERIFY(v.is_null());
    // The default address is the seventh entry of the build's list, so that list needs at least
    // seven.
    QCOMPARE(QString::fromStdString(json["baseApiUrl"].get<std::string>()), BuildConfig::apiBaseUrls().at(6));
    QVERIFY(json["userInfo"]["level"] == Json(0));
    QVERIFY(json["isShowCheckNotify"] == Json(true));
    QVERIFY(json["startAtLogin"] == Json(false));
    QVERIFY(json["connectAtStart"] == Json(false));
    // The default is the time of construction, so it can only be checked within a tolerance, here
    // 60000 ms or one minute.
    QVERIFY(std::abs(json["lastShowTips"].get<qint64>() - QDateTime::currentMSecsSinceEpoch()) < 60000);
  }

  void stateRoundTrips()
  {
    GlobalData data;
    data.tunnel.isGlobal = true;
    data.account.token = QStringLiteral("tok");
    data.account.userDevice.eid = 9;
    data.account.userDevice.deviceName = QStringLiteral("pc");
    data.account.userInfo.level = 2;
    // Too large for 32 bits, so a narrower type anywhere on the way would change it.
    data.account.userInfo.expireTime = 1700000000000;
    data.account.userInfo.realPassword = QStringLiteral("rp");
    NodeData node;
    node.id = 3;
    // A name outside ASCII checks that text survives the trip through UTF-8.
    node.name = QStringLiteral("东京");
    LineData line;
    line.conn_port = 443;
    node.vpn_line_list = QList<LineData>{line};
    // The same node is stored twice, as the selected one and within a group, so both the
    // single-record path and the nested-list path are covered.
    data.tunnel.selectNode = node;
    GroupData group;
    group.name = QStringLiteral("Asia");
    group.nodeList = QList<NodeData>{node};
    data.tunnel.groupList = {group};
    VipData vip;
    vip.priceAccount = 9.5;
    vip.isYes = true;
    data.plans.sVipList = {vip};
    data.account.userSession.maxClient = 3;
    data.messages.lastMsgTime = 123;
    data.service.backupDomain = QStringLiteral("https://b.example");
    data.service.configData.domains = {QStringLiteral("https://x.example")};

    const std::string text = data.toJson().dump();
    const GlobalData back = GlobalData::fromJson(Json::parse(text));
    QVERIFY(back == data);
    // Comparing the text again also covers the key order and any field that operator== might not
    // look at.
    QCOMPARE(back.toJson().dump(), text);
  }

  void registryHoldsTheEighteenRecordsInOrder()
  {
    // The names are in alphabetical order, and that order has an effect: a list payload takes the
    // first registered type that fits. A new record needs its entry here.
    QCOMPARE(registeredNames(), QStringList({"ConfigData", "DeviceResp", "GlobalData", "GroupData", "GroupResp", "LineConfigResp",
                                             "LineData", "LoginResp", "MsgData", "MsgResp", "NodeData", "OrderCreateResp", "UpdateResp",
                                             "UserResp", "UserSessionData", "UserSessionResp", "VipData", "VipResp"}));
  }

  void envelope()
  {
    const auto ok = BaseResp<LoginResp>::fromJson(parse("{'code':0,'msg':'ok','data':{'token':'t'}}"));
    QCOMPARE(ok.code, std::optional<qint64>(0));
    QCOMPARE(ok.data->token, std::optional<QString>(QStringLiteral("t")));

    const auto noData = BaseResp<LoginResp>::fromJson(parse("{'code':0}"));
    // Missing keys are no error; msg and data are simply absent.
    QVERIFY(!noData.data && !noData.msg);

    // The envelope's own code and msg are strict, unlike record fields: '0' would convert to an
    // int elsewhere but throws here.
    QVERIFY_THROWS_EXCEPTION(TypeError, BaseResp<LoginResp>::fromJson(parse("{'code':'0'}")));
    QVERIFY_THROWS_EXCEPTION(TypeError, BaseResp<LoginResp>::fromJson(parse("{'code':0.5}")));
    QVERIFY_THROWS_EXCEPTION(TypeError, BaseResp<LoginResp>::fromJson(parse("{'code':0,'msg':5}")));

    // An array payload resolves to the first registered record type that fits.
    const auto nodes = BaseResp<QList<NodeData>>::fromJson(parse("{'code':0,'data':[{'id':1},{'id':'2'}]}"));
    QCOMPARE(nodes.data->size(), 2);
    // Inside the payload the lenient rules apply again, so the text '2' becomes the number 2.
    QCOMPARE(nodes.data->at(1).id, std::optional<qint64>(2));
    // 3 cannot be a NodeData, and one bad element fails the whole list.
    QVERIFY_THROWS_EXCEPTION(TypeError, BaseResp<QList<NodeData>>::fromJson(parse("{'code':0,'data':[{'id':1},3]}")));

    LogCapture log("velka.json");
    const auto texts = BaseResp<QList<QString>>::fromJson(parse("{'code':0,'data':[{'a':1}]}"));
    // Plain text is not among the registered records, so the list is absent and logged, where a
    // bad element in a record list throws.
    QVERIFY(!texts.data);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("List<String> not found")});

    // A payload of the wrong kind for a record is absent, with a log line.
    QVERIFY(!BaseResp<LoginResp>::fromJson(parse("{'code':0,'data':'x'}")).data);
  }
};

QTEST_GUILESS_MAIN(TestJsonConvert)
#include "test_json_convert.moc"
