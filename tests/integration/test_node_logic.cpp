#include "controller_fixture.h"

#include "common/paths.h"
#include "core/crash_recovery.h"

namespace {

ServiceSimulator::Fault fault(ServiceSimulator::Fault::Kind kind, int status = 0)
{
  ServiceSimulator::Fault made;
  made.kind = kind;
  made.status = status;
  return made;
}

} // namespace

// The connection controller: the groups and the selection, and the connect road with a real
// stand-in core.
class TestNodeLogic : public ControllerFixture
{
  Q_OBJECT

  using Fits = std::function<bool(const NodeData &)>;

  // Whether the device account (level 1) may use the node.
  static bool usable(const NodeData &node) { return node.level.value_or(0) <= 1; }

  // The listed nodes that fit, in list order.
  QList<NodeData> listedNodes(const Fits &fits = usable) const
  {
    QList<NodeData> found;
    for (const auto &group : _context->node->groupList()) {
      for (const auto &node : group.nodeList.value_or(QList<NodeData>())) {
        if (fits(node)) found << node;
      }
    }
    return found;
  }

  // The nodes the device account may use, in list order.
  QList<NodeData> usableNodes() const { return listedNodes(usable); }

  // What a connect starts from: the controllers started, the connection controller on the tests'
  // short second with its list of locations in, and the nth of the locations that fit (by
  // default, that the device account may use) selected. Null, with the reason in the log, when
  // the list never came or holds no such location.
  NodeLogic *readyNode(qsizetype nth = 0, const Fits &fits = usable)
  {
    start();
    if (QTest::currentTestFailed()) return nullptr;
    NodeLogic *node = newNode();
    node->setSecondMs(30);
    if (!QTest::qWaitFor([node] { return !node->groupList().isEmpty(); }, 5000)) {
      qWarning("the list of locations never came");
      return nullptr;
    }
    const QList<NodeData> fitting = listedNodes(fits);
    if (nth >= fitting.size()) {
      qWarning("the list holds %d fitting locations, not %d", int(fitting.size()), int(nth + 1));
      return nullptr;
    }
    node->setSelectNode(fitting[nth]);
    return node;
  }

  // Connects to the selected location and waits until the attempt has an end; yields the
  // states the screens were shown.
  QList<CoreStatus> connectAndSettle(NodeLogic *node, int timeoutMs = 20000)
  {
    QList<CoreStatus> states;
    QObject listening;
    connect(node, &NodeLogic::changed, &listening, [&] {
      if (states.isEmpty() || states.last() != node->coreStatus()) states << node->coreStatus();
    });
    node->start();
    // The caller reads the outcome from the states: a start that never settles shows as one.
    (void)QTest::qWaitFor([&] { return node->coreStatus() == CoreStatus::connected || node->coreStatus() == CoreStatus::connectError; },
                          timeoutMs);
    return states;
  }

  // The network as the client sees it where the system gives no report: the service's address,
  // asked every 50 ms, answering or not as the simulator's fault says.
  std::unique_ptr<NetworkWatch> watchByAsking()
  {
    NetworkWatch::Options options;
    options.systemReport = false;
    options.pollInterval = 50ms;
    options.probeTimeout = 300ms;
    return std::make_unique<NetworkWatch>([this] { return QUrl(_sim->baseUrl() + QStringLiteral("/app/config")); }, options);
  }

  // The network away: the address does not answer.
  void networkAway()
  {
    ServiceSimulator::Fault hang;
    hang.kind = ServiceSimulator::Fault::Hang;
    _sim->setFault(QStringLiteral("/app/config"), hang);
  }

private Q_SLOTS:
  void groupsLoadAndTheSelectionFollows()
  {
    NodeData gone;
    gone.id = 987654;
    Profile::data().tunnel.selectNode = gone;
    start();
    newNode();
    QTRY_VERIFY(!_context->node->groupList().isEmpty());
    const GroupData &first = _context->node->groupList().first();
    QCOMPARE(_context->node->selectNode()->id, first.nodeList->first().id); // the old node is gone
    QCOMPARE(_context->node->selectNode()->groupName, first.name);
    QCOMPARE(Profile::data().tunnel.selectNode, _context->node->selectNode());
  }

  void groupMatching_data()
  {
    QTest::addColumn<GroupList>("groups");
    QTest::addColumn<bool>("fails");        // the request fails (a reply that is no envelope)
    QTest::addColumn<qint64>("selectedId"); // the stored selection; 0: nothing selected
    QTest::addColumn<qint64>("expectedId"); // 0: no selection
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedGroup");
    QTest::addColumn<bool>("listStored");
    QTest::addColumn<bool>("notified");

    const QList<NodeSpec> europe{{11, "Paris"}, {12, "Berlin"}};
    const QList<NodeSpec> asia{{21, "Tokyo"}};
    const GroupList two = QList<GroupSpec>{{"Europe", europe}, {"Asia", asia}};
    const GroupList twice = QList<GroupSpec>{{"Europe", europe}, {"Favourites", QList<NodeSpec>{{11, "Paris"}}}};
    const GroupList firstEmpty = QList<GroupSpec>{{"Empty", QList<NodeSpec>{}}, {"Asia", asia}};
    const GroupList firstBare = QList<GroupSpec>{{"Bare", std::nullopt}, {"Asia", asia}};
    const GroupList none = QList<GroupSpec>{};
    // clang-format off
    QTest::newRow("the selection is listed: the fresh record")
        << two << false << qint64(21) << qint64(21) << "Tokyo" << "Asia" << true << true;
    QTest::newRow("listed twice: the last one wins")
        << twice << false << qint64(11) << qint64(11) << "Paris" << "Favourites" << true << true;
    QTest::newRow("the selection is gone: the first node")
        << two << false << qint64(99) << qint64(11) << "Paris" << "Europe" << true << true;
    QTest::newRow("nothing selected yet: the first node")
        << two << false << qint64(0) << qint64(11) << "Paris" << "Europe" << true << true;
    QTest::newRow("the first group is empty: the selection stays")
        << firstEmpty << false << qint64(99) << qint64(99) << "stored" << "old group" << true << false;
    QTest::newRow("the first group has no node list: no selection")
        << firstBare << false << qint64(99) << qint64(0) << "" << "" << true << true;
    QTest::newRow("an empty list: the selection stays")
        << none << false << qint64(99) << qint64(99) << "stored" << "old group" << true << false;
    QTest::newRow("a null list changes nothing")
        << GroupList() << false << qint64(99) << qint64(99) << "stored" << "old group" << false << false;
    QTest::newRow("a failed request changes nothing")
        << two << true << qint64(99) << qint64(99) << "stored" << "old group" << false << false;
    // clang-format on
  }

  // How the stored selection follows a freshly loaded group list.
  void groupMatching()
  {
    QFETCH(GroupList, groups);
    QFETCH(bool, fails);
    QFETCH(qint64, selectedId);
    QFETCH(qint64, expectedId);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedGroup);
    QFETCH(bool, listStored);
    QFETCH(bool, notified);
    const QList<GroupData> previous{group("previous", QList<NodeData>{node(99, "stored", "old group")})};
    Profile::data().tunnel.groupList = previous;
    Profile::data().tunnel.selectNode = selectedId ? std::optional<NodeData>(node(selectedId, "stored", "old group")) : std::nullopt;
    _sim->setGroups(served(groups));
    if (fails) {
      ServiceSimulator::Fault garbage;
      garbage.kind = ServiceSimulator::Fault::Garbage;
      _sim->setFault(QStringLiteral("/v2/vpn/group/list"), garbage);
    }

    newNode(); // loads the groups at once; the list needs no session
    int changes = 0;
    QObject listening; // the connection ends with the test's locals it reads
    connect(_context->node, &NodeLogic::changed, &listening, [&] { ++changes; });
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v2/vpn/group/list")), 1);
    QTRY_COMPARE(api().pendingRequests(), 0); // the reply has been handled

    const std::optional<NodeData> selected = _context->node->selectNode();
    QCOMPARE(selected.has_value(), expectedId != 0);
    if (selected) {
      QCOMPARE(selected->id, std::optional<qint64>(expectedId));
      QCOMPARE(selected->name, std::optional<QString>(expectedName));
      QCOMPARE(selected->groupName, std::optional<QString>(expectedGroup));
    }
    QCOMPARE(Profile::data().tunnel.selectNode, selected);
    QCOMPARE(Profile::data().tunnel.groupList, listStored ? stored(groups) : previous);
    QCOMPARE(_context->node->groupList(), Profile::data().tunnel.groupList);
    QCOMPARE(changes > 0, notified);

    // What reaches the disk is the final state: the list and the choice in one profile.
    if (listStored) {
      PrefsStore::flush().waitForFinished();
      QFile file(_home->home().preferencesPath());
      QVERIFY(file.open(QIODevice::ReadOnly));
      const Json profile = Json::parse(Json::parse(file.readAll().toStdString())["profile"].get<std::string>());
      const Json &choice = profile["selectNode"];
      QCOMPARE(choice.is_null() ? qint64(0) : choice["id"].get<qint64>(), expectedId);
      qsizetype nodes = 0;
      for (const Json &group : profile["groupList"])
        nodes += group.contains("nodeList") && group["nodeList"].is_array() ? qsizetype(group["nodeList"].size()) : 0;
      qsizetype expectedNodes = 0;
      for (const GroupData &group : Profile::data().tunnel.groupList)
        expectedNodes += group.nodeList ? group.nodeList->size() : 0;
      QCOMPARE(qsizetype(profile["groupList"].size()), Profile::data().tunnel.groupList.size());
      QCOMPARE(nodes, expectedNodes);
    }
  }

  // Every operation that shows the loading indicator or the connecting state, under each kind
  // of outcome a request can come to (the client's own matrix has every fault on every
  // endpoint): once it has settled, the indicator is closed, the screen is not left on
  // connecting, and a session is held (a rejected one has been replaced).
  void faultsLeaveNothingOpen_data()
  {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    const QStringList operations{"sign-in", "sign-up", "sign-out", "password", "update check", "pay", "connect"};
    const QStringList faults{"connect timeout", "hang", "502", "401 by status", "401 by envelope", "204", "garbage", "truncated", "20 MB"};
    for (const QString &operation : operations) {
      for (const QString &fault : faults)
        QTest::addRow("%s, %s", qPrintable(operation), qPrintable(fault)) << operation << fault;
    }
  }

  void faultsLeaveNothingOpen()
  {
    using Fault = ServiceSimulator::Fault;
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    HttpApi::Timing timing = SimulatorHome::quickTiming();
    // Short limits; the service takes a while to make a reply of 20 MB.
    timing.timeouts = {400ms, 400ms, fault == QLatin1String("20 MB") ? 5000ms : 400ms};
    timing.firstRepeat = 10ms;
    timing.secondRepeat = 20ms;
    _home.reset(); // one home at a time: its end resets the client's state
    _home = std::make_unique<SimulatorHome>(*_sim, timing);
    _sim->addAccount(QStringLiteral("steady"), QStringLiteral("steady-pw"), 2, QDateTime::currentMSecsSinceEpoch() + 86400000);
    NodeLogic *node = readyNode(1);
    QVERIFY(node);
    QTRY_VERIFY(!_context->vip->vipList().isEmpty());
    choosePlan(_context->vip->vipList().first());

    static const QMap<QString, QString> paths{{"sign-in", "/v1/user/login"},           {"sign-up", "/v1/user/login"},
                                              {"sign-out", "/v1/user/login"},          {"password", "/v1/user/set_password"},
                                              {"update check", "/v1/android/version"}, {"pay", "/v2/order/create/epay"},
                                              {"connect", "/v3/vpn/line/config/encry"}};
    Fault f;
    f.kind = Fault::Status;
    if (fault == QLatin1String("connect timeout"))
      Profile::data().service.baseApiUrl = _silent->baseUrl();
    else if (fault == QLatin1String("hang"))
      f.kind = Fault::Hang;
    else if (fault == QLatin1String("401 by envelope"))
      f.kind = Fault::Code401;
    else if (fault == QLatin1String("garbage"))
      f.kind = Fault::Garbage;
    else if (fault == QLatin1String("truncated"))
      f.kind = Fault::Truncated;
    else if (fault == QLatin1String("20 MB"))
      f.kind = Fault::Huge;
    else
      f.status = fault.left(3).toInt();
    // A rejected session is rejected once: the new session the client then asks for is granted.
    if (fault.startsWith(QLatin1String("401"))) f.count = 1;
    if (fault != QLatin1String("connect timeout")) _sim->setFault(paths.value(operation), f);
    static int signUps = 0;

    ui().loadingShown = ui().loadingDismissed = 0;
    if (operation == QLatin1String("sign-in"))
      submitForm(QStringLiteral("steady"), QStringLiteral("steady-pw"), true);
    else if (operation == QLatin1String("sign-up"))
      submitForm(QStringLiteral("new-%1").arg(++signUps), QStringLiteral("new-pw-1"), false);
    else if (operation == QLatin1String("sign-out"))
      signOut();
    else if (operation == QLatin1String("password"))
      changePassword(Profile::data().account.password);
    else if (operation == QLatin1String("update check"))
      checkUpdate(true);
    else if (operation == QLatin1String("pay"))
      pay(QStringLiteral("alipay"));
    else
      node->start();

    if (operation == QLatin1String("connect"))
      QTRY_VERIFY_WITH_TIMEOUT(node->coreStatus() != CoreStatus::connecting, 15000);
    else
      QTRY_VERIFY_WITH_TIMEOUT(ui().loadingShown == 1 && ui().loadingDismissed == 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(api().pendingRequests(), 0, 15000);
    _sim->clearFaults();
    Profile::data().service.baseApiUrl = _sim->baseUrl();
    QTest::qWait(50); // anything that follows the outcome
    QCOMPARE(ui().loadingDismissed, ui().loadingShown);
    QVERIFY2(node->coreStatus() != CoreStatus::connecting, qPrintable(coreStatusName(node->coreStatus())));
    QTRY_VERIFY(Profile::data().account.token.has_value()); // a rejected session is replaced
    QTRY_COMPARE(api().pendingRequests(), 0);
  }

  void failedLineConfiguration_data()
  {
    QTest::addColumn<int>("fault");            // a ServiceSimulator::Fault::Kind; -1: none
    QTest::addColumn<bool>("aboveMembership"); // a node the device account's level may not use
    QTest::newRow("refused by the service") << -1 << true;
    QTest::newRow("HTTP 503") << int(ServiceSimulator::Fault::Status) << false;
    QTest::newRow("a reply that is no envelope") << int(ServiceSimulator::Fault::Garbage) << false;
  }

  // A line configuration that cannot be had ends the attempt: the screen shows the failure
  // beside the location and offers to connect again (the countdown stops), no core runs, and
  // nothing else is shown. A second press starts afresh and succeeds once the service is well.
  void failedLineConfiguration()
  {
    QFETCH(int, fault);
    QFETCH(bool, aboveMembership);
    QVERIFY(
        readyNode(0, [aboveMembership](const NodeData &node) { return node.id != -1 && (node.level.value_or(0) > 1) == aboveMembership; }));
    if (fault >= 0) {
      ServiceSimulator::Fault f;
      f.kind = ServiceSimulator::Fault::Kind(fault);
      f.status = 503;
      _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), f);
    }

    _context->node->start();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connecting);
    QTRY_COMPARE(_context->node->coreStatus(), CoreStatus::connectError);
    QCOMPARE(_context->node->desc(),
             std::optional<QString>(QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）")));
    const int delay = _context->node->delay();
    QTest::qWait(100); // three of the test's seconds: the countdown has stopped
    QCOMPARE(_context->node->delay(), delay);
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connectError);
    QVERIFY(!testCoreControl().hasCurrentCore());
    QVERIFY(ui().toasts.isEmpty());
    QVERIFY(ui().alerts.isEmpty());
    if (aboveMembership) return;

    _sim->clearFaults();
    _context->node->start();
    QTRY_COMPARE_WITH_TIMEOUT(_context->node->coreStatus(), CoreStatus::connected, 15000);
    QCOMPARE(_context->node->desc().value_or(QStringLiteral("<none>")), QString());
    _context->node->stop();
    QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
  }

  // A failure that arrives after the user stopped the attempt, or after another began, leaves
  // the screen to them.
  void lateFailureOfAStoppedAttemptShowsNothing()
  {
    QVERIFY(readyNode());
    ServiceSimulator::Fault hang;
    hang.kind = ServiceSimulator::Fault::Hang;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), hang);
    _context->node->start();
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    _context->node->stop();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QTRY_COMPARE(api().pendingRequests(), 0); // the hung request reaches its limits and fails
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QCOMPARE(_context->node->desc().value_or(QString()), QString());
  }

  void aStoppedAttemptStartsNoCore_data()
  {
    QTest::addColumn<bool>("overtaken"); // by a newer attempt rather than stopped
    QTest::newRow("stopped while the line is on its way") << false;
    QTest::newRow("overtaken by a newer attempt") << true;
  }

  // The line's reply lands after the user stopped (or pressed again): that attempt ends before
  // it starts a core; only the newest attempt, if any, connects.
  void aStoppedAttemptStartsNoCore()
  {
    QFETCH(bool, overtaken);
    NodeLogic *node = readyNode();
    QVERIFY(node);
    ServiceSimulator::Fault slow;
    slow.kind = ServiceSimulator::Fault::Delay;
    slow.delayMs = 600;
    slow.count = 1;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), slow);
    node->start();
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    if (overtaken) {
      node->start();
      QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    } else {
      node->stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(api().pendingRequests(), 0, 10000); // the first attempt's line has landed
    QTest::qWait(1500);                                           // past the second a start waits before its core begins
    QCOMPARE(cores(QCoreApplication::applicationPid()).size(), overtaken ? 1 : 0);
    QCOMPARE(node->coreStatus(), overtaken ? CoreStatus::connected : CoreStatus::disconnected);
    QCOMPARE(testCoreControl().currentState(), overtaken ? CoreStatus::connected : CoreStatus::disconnected);
  }

  // A switch of location whose line cannot be had ends the running core: the state held by the
  // core control (which a report sends) and its marker say so, not "connected".
  void aFailedSwitchLeavesNothingConnected()
  {
    NodeLogic *node = readyNode();
    QVERIFY(node);
    const QList<NodeData> usable = usableNodes();
    QVERIFY(usable.size() >= 2);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QVERIFY(QFile::exists(CrashRecovery::markerPath()));

    ServiceSimulator::Fault broken;
    broken.kind = ServiceSimulator::Fault::Status;
    broken.status = 503;
    _sim->setFault(QStringLiteral("/v3/vpn/line/config/encry"), broken);
    node->startNode(usable[1]);
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connectError, 15000);
    QCOMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    QVERIFY(!testCoreControl().hasCurrentCore());
    QVERIFY(!QFile::exists(CrashRecovery::markerPath()));
    QTRY_VERIFY(cores(QCoreApplication::applicationPid()).isEmpty());
  }

  void connectRoad_data()
  {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("global");
    QTest::newRow("a node, smart mode") << false << false;
    QTest::newRow("the automatic node, global mode") << true << true;
  }

  // The whole road with the stand-in core: membership, countdown, the line configuration
  // fetched, decrypted, migrated and prepared, the core started, connected, then a stop.
  void connectRoad()
  {
    QFETCH(bool, automatic);
    QFETCH(bool, global);
    QVERIFY(readyNode(0, [automatic](const NodeData &node) { return (node.id == -1) == automatic && usable(node); }));
    _context->node->setIsGlobal(global);
    QList<int> delays;
    QObject listening; // the connection ends with the test's locals it reads
    connect(_context->node, &NodeLogic::changed, &listening, [&] {
      if (delays.isEmpty() || delays.last() != _context->node->delay()) delays << _context->node->delay();
    });
    testCoreControl().log().clear();
    _context->node->start();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::connecting);
    QTRY_COMPARE_WITH_TIMEOUT(_context->node->coreStatus(), CoreStatus::connected, 15000);
    // Connected is what the core says: its started line is in the log by then.
    QVERIFY2(!testCoreControl().log().entries().filter(QStringLiteral("sing-box started")).isEmpty(),
             qPrintable(testCoreControl().log().entries().join(QLatin1Char('\n'))));
    const Json request = lastBody(QStringLiteral("/v3/vpn/line/config/encry"));
    QCOMPARE(keysOf(request), QStringList({"vpn_node", "version", "osType", "isSmart"}));
    QCOMPARE(request["isSmart"], Json(!global));
    QCOMPARE(request["version"], Json(5));
    QCOMPARE(request["vpn_node"]["id"], Json(*_context->node->selectNode()->id));
    if (automatic)
      QCOMPARE(_context->node->desc(), std::optional<QString>(QStringLiteral("（") + _context->node->lineName() + QStringLiteral("）")));
    else
      QCOMPARE(_context->node->desc().value_or(QStringLiteral("<none>")), QString());
    QVERIFY(!delays.isEmpty() && delays.first() == 3);

    // Disconnecting while the core ends, then disconnected.
    _context->node->stop();
    QCOMPARE(_context->node->coreStatus(), CoreStatus::disconnecting);
    QTRY_COMPARE(_context->node->coreStatus(), CoreStatus::disconnected);
    QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
  }

  // Another location while connected: switching, then connected again with no disconnected
  // between (the replaced core's end was wanted), and one core afterwards. Opened from the
  // menu, the locations page has nothing below it: the home page replaces it.
  void switchingNodesWhileConnected()
  {
    NodeLogic *node = readyNode();
    QVERIFY(node);
    const QList<NodeData> usable = usableNodes();
    QVERIFY(usable.size() >= 2);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QTRY_COMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    QList<CoreStatus> states;
    QObject listening; // the connection ends with the test's locals it reads
    connect(node, &NodeLogic::changed, &listening, [&] {
      if (states.isEmpty() || states.last() != node->coreStatus()) states << node->coreStatus();
    });
    node->startNode(usable[1]);
    QTRY_COMPARE_WITH_TIMEOUT(states.size() >= 3 ? states.last() : CoreStatus::none, CoreStatus::connected, 15000);
    QTest::qWait(200); // a late report of the replaced core's end would show here
    QCOMPARE(states, QList<CoreStatus>({CoreStatus::connected, CoreStatus::switching, CoreStatus::connected}));
    QCOMPARE(node->selectNode()->id, usable[1].id);
    QTRY_COMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    node->startNode(usable[0]);
    QTRY_COMPARE_WITH_TIMEOUT(states.last(), CoreStatus::connected, 15000);
  }

  // A core that cannot be started is no connection: the attempt ends in an error that says why.
  void coreThatCannotStartLeavesDisconnected()
  {
    NodeLogic *node = readyNode();
    QVERIFY(node);
    // A file stands where the configuration's folder goes.
    const QString folder = QFileInfo(NativeUtil::configPath()).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogCapture log("velka.node");
    QList<CoreStatus> states;
    QObject listening; // the connection ends with the test's locals it reads
    connect(node, &NodeLogic::changed, &listening, [&] {
      if (states.isEmpty() || states.last() != node->coreStatus()) states << node->coreStatus();
    });
    node->start();
    QTRY_VERIFY_WITH_TIMEOUT(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("the core could not be started")), 15000);
    QTRY_COMPARE(node->coreStatus(), CoreStatus::connectError);
    QCOMPARE(states, QList<CoreStatus>({CoreStatus::disconnected, CoreStatus::connecting, CoreStatus::connectError}));
    QVERIFY(node->startFailure() && node->startFailure()->contains(QStringLiteral("cannot write")));
    QVERIFY(!testCoreControl().hasCurrentCore());
    QFile::remove(folder);
  }

  void aCoreThatDoesNotStartIsAnError_data()
  {
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<QString>("said");
    QTest::newRow("it ends with its reason")
        << QByteArray(R"({"start_failure": "start inbound/tun[tun-in]: configure tun interface: operation not permitted"})")
        << Texts::current().coreStartFailed(QStringLiteral("start inbound/tun[tun-in]: configure tun interface: operation not permitted"));
    QTest::newRow("it says nothing in time") << QByteArray(R"({"quiet_start": true})") << Texts::current().coreStartTimedOut(2);
  }

  // Connected only once the core says it runs: a core that ends during its start, or says
  // nothing within the limit, is an error that says why, and no core is left.
  void aCoreThatDoesNotStartIsAnError()
  {
    QFETCH(QByteArray, switches);
    QFETCH(QString, said);
    NodeLogic *node = readyNode();
    _sim->setCoreSwitches(Json::parse(switches.toStdString()));
    testCoreControl().setStartLimit(std::chrono::milliseconds(2000));
    const QList<CoreStatus> states = connectAndSettle(node);
    testCoreControl().setStartLimit(std::chrono::milliseconds(15000));
    QCOMPARE(states.mid(states.indexOf(CoreStatus::connecting)), QList<CoreStatus>({CoreStatus::connecting, CoreStatus::connectError}));
    QCOMPARE(node->startFailure().value_or(QString()), said);
    QCOMPARE(node->desc(), std::optional<QString>(QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）")));
    QVERIFY(!testCoreControl().hasCurrentCore());
    QTRY_COMPARE(cores(QCoreApplication::applicationPid()).size(), 0);
    // The next press starts afresh.
    _sim->setCoreSwitches(std::nullopt);
    QCOMPARE(connectAndSettle(node).last(), CoreStatus::connected);
    QVERIFY(!node->startFailure());
  }

  // The core's reason, short enough for one line: the stage goes, the cause stays.
  void shortReasons_data()
  {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("create") << QStringLiteral("create service: initialize router: parse rule-set[0]: zlib: invalid header")
                            << QStringLiteral("initialize router: parse rule-set[0]: zlib: invalid header");
    QTest::newRow("decode")
        << QStringLiteral("decode config at /home/a b/.cache/velka/0.1/config.json: outbounds[0].bogus: json: unknown field \"bogus\"")
        << QStringLiteral("outbounds[0].bogus: json: unknown field \"bogus\"");
    const QString longCause = QStringLiteral("start service: initialize rule-set[3]: initial rule-set: ads: Get \"https://rules.example/") +
                              QString(120, QLatin1Char('x')) +
                              QStringLiteral(".srs\": dial tcp 203.0.113.9:443: connect: connection refused");
    QTest::newRow("long") << longCause << QString();
  }

  void shortReasons()
  {
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    const QString made = NodeLogic::shortReason(reason);
    if (!shown.isEmpty()) {
      QCOMPARE(made, shown);
      return;
    }
    QVERIFY2(made.size() <= 121 && made.startsWith(QStringLiteral("…")) && made.endsWith(QStringLiteral("connect: connection refused")),
             qPrintable(made));
  }

  void remoteRuleSets_data()
  {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("startedAgain"); // without the rule set it could not get
    QTest::newRow("a host that does not resolve") << QStringLiteral("unresolved") << true;
    QTest::newRow("a server that never answers") << QStringLiteral("hang") << true;
    QTest::newRow("a refusal") << QStringLiteral("404") << true;
    QTest::newRow("served") << QStringLiteral("served") << false;
    QTest::newRow("served through the line where direct is blocked") << QStringLiteral("blocked") << false;
    QTest::newRow("served once, then kept by the cache") << QStringLiteral("cached") << false;
  }

  // A line always starts: a remote rule set is fetched through the line's own proxy and kept by
  // the cache file; one that cannot be had is left out of this start, which says so in the log.
  void remoteRuleSets()
  {
    QFETCH(QString, how);
    QFETCH(bool, startedAgain);
    const QString ads = QStringLiteral("geosite-category-ads-all");
    const QString path = QStringLiteral("/rules/") + ads + QStringLiteral(".srs");
    QTemporaryDir served;
    QVERIFY(QFile::copy(Paths::assets() + QStringLiteral("/core/srs/geosite-cn.srs"), served.filePath(ads + QStringLiteral(".srs"))));
    QFile::remove(QDir(NativeUtil::coreWorkingFolder()).filePath(QStringLiteral("cache.db")));
    if (how != QStringLiteral("unresolved")) _sim->setRuleSetFolder(served.path());
    Json switches = Json::object({{"rule_set_stall_warn_ms", 500}});
    if (how == QStringLiteral("blocked")) switches["direct_unreachable"] = true;
    _sim->setCoreSwitches(switches);
    if (how == QStringLiteral("hang")) _sim->setFault(path, fault(ServiceSimulator::Fault::Hang));
    if (how == QStringLiteral("404")) _sim->setFault(path, fault(ServiceSimulator::Fault::Status, 404));
    NodeLogic *node = readyNode();
    if (how == QStringLiteral("cached")) {
      QCOMPARE(connectAndSettle(node).last(), CoreStatus::connected);
      node->stop();
      QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
      _sim->setFault(path, fault(ServiceSimulator::Fault::Status, 404));
    }
    testCoreControl().log().clear();

    QCOMPARE(connectAndSettle(node).last(), CoreStatus::connected);
    const QString log = testCoreControl().log().entries().join(QLatin1Char('\n'));
    QCOMPARE(log.contains(QStringLiteral("could not get the rule sets ") + ads), startedAgain);
    QFile written(NativeUtil::configPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const Json config = Json::parse(written.readAll().toStdString());
    bool named = false;
    for (const Json &set : config["route"]["rule_set"]) {
      if (set["tag"] == ads.toStdString()) {
        named = true;
        // Through the outbound the route's final uses, not "direct" as the line said.
        QCOMPARE(set["download_detour"], config["route"]["final"]);
      }
    }
    QCOMPARE(named, !startedAgain);
    for (const Json &rule : config["route"]["rules"])
      QVERIFY2(rule.dump().find(ads.toStdString()) == std::string::npos || named, rule.dump().c_str());
    if (!startedAgain) QVERIFY(QFile::exists(QDir(NativeUtil::coreWorkingFolder()).filePath(QStringLiteral("cache.db"))));
    node->stop();
    QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    _sim->setRuleSetFolder(QString());
    _sim->clearFaults();
  }

  void connectAtStart_data()
  {
    QTest::addColumn<bool>("lapsed");     // the account's membership has ended
    QTest::addColumn<bool>("userStops");  // the user presses stop before the service answers
    QTest::addColumn<bool>("firstStart"); // no location chosen yet; the list comes after the user
    QTest::addColumn<QString>("outcome"); // the log's word on it
    QTest::newRow("the membership runs: connected to the last location") << false << false << false << "connecting to the last location";
    QTest::newRow("a first start: connected once the list has come") << false << false << true << "connecting to the last location";
    QTest::newRow("the membership has ended: no dialog, no request")
        << true << false << false << "the membership has ended, so the client stays disconnected";
    QTest::newRow("a stop before the answer stands")
        << false << true << false << "the user connected or disconnected meanwhile, which stands";
  }

  // Connect at start waits for the service's answer about the user (and on a first start for the
  // list of locations), then connects to the chosen location only while the membership runs.
  void connectAtStart()
  {
    QFETCH(bool, lapsed);
    QFETCH(bool, userStops);
    QFETCH(bool, firstStart);
    QFETCH(QString, outcome);
    const bool connects = outcome == QLatin1String("connecting to the last location");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    _sim->addAccount(QStringLiteral("starter"), QStringLiteral("starter-pw"), 2, lapsed ? now - 86400000 : now + 86400000);
    start();
    submitForm(QStringLiteral("starter"), QStringLiteral("starter-pw"), true);
    QTRY_COMPARE(_context->user->userInfo().username, std::optional<QString>(QStringLiteral("starter")));
    QTRY_COMPARE(api().pendingRequests(), 0);
    if (firstStart) {
      Profile::data().tunnel.selectNode = std::nullopt;
      Profile::data().tunnel.groupList.clear();
      ServiceSimulator::Fault slow;
      slow.kind = ServiceSimulator::Fault::Delay;
      slow.delayMs = 700; // within the tests' time limit of a second
      _sim->setFault(QStringLiteral("/v2/vpn/group/list"), slow);
    }
    LogCapture log("velka.node");
    NodeLogic *node = newNode();
    if (!firstStart) {
      QTRY_VERIFY(node->selectNode().has_value());
      QTRY_COMPARE(api().pendingRequests(), 0);
    }

    // As the root does at a start with the choice on, then the user is loaded as at every start.
    node->connectWhenUserLoads();
    if (userStops) node->stop();
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 0); // nothing before the answer
    _context->user->getUserInfo();
    if (firstStart) QTRY_COMPARE(log.count(QStringLiteral("connect at start: waiting for the locations")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("connect at start: ") + outcome), 1, 5000);
    if (connects) {
      QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
      const qint64 chosen = *node->selectNode()->id;
      if (firstStart) QCOMPARE(chosen, *node->groupList().first().nodeList->first().id);
      QCOMPARE(lastBody(QStringLiteral("/v3/vpn/line/config/encry"))["vpn_node"]["id"].get<qint64>(), chosen);
    } else {
      QTRY_COMPARE(api().pendingRequests(), 0);
      QCOMPARE(node->coreStatus(), CoreStatus::disconnected);
      QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 0);
    }
    QCOMPARE(ui().alerts.size(), 0); // no expiry dialog at start
    // Once only: a later load of the user, or of the list, connects nothing more.
    const int lines = _sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry"));
    _sim->clearFaults();
    _context->user->getUserInfo();
    node->getGroupList();
    QTRY_COMPARE(api().pendingRequests(), 0);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), lines);
    QCOMPARE(log.count(QStringLiteral("connect at start: ")), firstStart ? 2 : 1);
  }

  // A core that ends while the user wants the connection is made anew once the network answers,
  // and logged; while it does not answer, nothing is tried. A second drop soon after waits for
  // the least gap between two reconnects.
  void aDroppedTunnelComesBackWithTheNetwork()
  {
    const std::unique_ptr<NetworkWatch> network = watchByAsking();
    start();
    // A gap longer than the connect road takes (its two pauses of a second).
    NodeLogic *node = newNode({network.get(), 5000ms});
    QTRY_VERIFY(node->selectNode().has_value());
    LogCapture log("velka.node");
    networkAway();
    _sim->setCoreSwitches(Json::parse(R"({"exit_after_ms": 1000, "exit_code": 1})"));
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    // A reconnect is pending, and the screens say so.
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::reconnecting, 15000);
    QCOMPARE(node->pressAction(), NodeLogic::PressAction::stop);
    QTRY_COMPARE(log.count(QStringLiteral("the tunnel ended while the user wanted to be connected")), 1);
    QVERIFY(node->wantsConnection());
    // Asked and asked again without an answer: nothing is tried meanwhile.
    const int asked = _sim->requestCount(QStringLiteral("/app/config"));
    QTRY_VERIFY(_sim->requestCount(QStringLiteral("/app/config")) >= asked + 2);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    QCOMPARE(node->coreStatus(), CoreStatus::reconnecting);

    // The network is back: connected again, and the new core drops at once too.
    _sim->setCoreSwitches(Json::parse(R"({"exit_after_ms": 300, "exit_code": 1})"));
    _sim->clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 2, 15000);
    QCOMPARE(log.count(QStringLiteral("reconnecting to the last location now that the network is there")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("the tunnel ended while the user wanted to be connected")), 2, 15000);
    // The network answers at once, but a reconnect came less than the gap ago: it waits.
    QTRY_COMPARE(log.count(QStringLiteral("the network is there: reconnecting in")), 1);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 2);
    _sim->setCoreSwitches(std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 3, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    QCOMPARE(log.count(QStringLiteral("reconnecting to the last location now that the network is there")), 2);
  }

  // A core that dies right after each start: each reconnect waits twice as long as the one
  // before (after the second), and the drops are counted in a row, so that the user is told once.
  void repeatedDropsBackOff()
  {
    const std::unique_ptr<NetworkWatch> network = watchByAsking();
    start();
    // The least gap well beyond the connect road (its pauses, the core's start), even on a slow
    // machine under the sanitizers: each reconnect but the first still has a wait to tell.
    NodeLogic *node = newNode({network.get(), 4000ms});
    node->setSecondMs(30);
    QTRY_VERIFY(node->selectNode().has_value());
    LogCapture log("velka.node");
    const auto said = [&log](const QString &text) { return log.lines().filter(text).size(); };
    QList<int> drops;
    QObject listening; // the connection ends with the test's locals it reads
    connect(node, &NodeLogic::tunnelDropped, &listening, [&drops](TunnelLoss, int inARow) { drops << inARow; });
    _sim->setCoreSwitches(Json::parse(R"({"exit_after_ms": 200, "exit_code": 1})"));
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("(drop 3 in a row: at least 8000 ms after the last reconnect)")), 1, 30000);
    QCOMPARE(said(QStringLiteral("(drop 2 in a row: at least 4000 ms after the last reconnect)")), 1);
    QCOMPARE(drops, QList<int>({1, 2, 3}));
    QCOMPARE(node->coreStatus(), CoreStatus::reconnecting);

    // The user's own connect starts a new row.
    node->stop();
    QTRY_COMPARE(node->coreStatus(), CoreStatus::disconnected);
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(drops.size(), 4, 15000);
    QCOMPARE(drops.last(), 1);
    _sim->setCoreSwitches(std::nullopt);
    node->stop();
    QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
  }

  void theUsersStopStands_data()
  {
    QTest::addColumn<bool>("whileWaiting"); // the stop comes while the client waits for the network
    QTest::newRow("a stop while connected: no drop, nothing brought back") << false;
    QTest::newRow("a stop while waiting for the network: nothing brought back") << true;
  }

  // A user who disconnected stays disconnected, whatever the network does afterwards.
  void theUsersStopStands()
  {
    QFETCH(bool, whileWaiting);
    const std::unique_ptr<NetworkWatch> network = watchByAsking();
    start();
    NodeLogic *node = newNode({network.get(), 1500ms});
    QTRY_VERIFY(node->selectNode().has_value());
    LogCapture log("velka.node");
    networkAway();
    if (whileWaiting) _sim->setCoreSwitches(Json::parse(R"({"exit_after_ms": 1000, "exit_code": 1})"));
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);
    if (whileWaiting) {
      QTRY_VERIFY_WITH_TIMEOUT(network->isWaiting(), 15000);
      QCOMPARE(node->coreStatus(), CoreStatus::reconnecting);
    }
    node->stop();
    QTRY_COMPARE(testCoreControl().currentState(), CoreStatus::disconnected);
    QVERIFY(!node->wantsConnection());
    QVERIFY(!network->isWaiting());
    QCOMPARE(log.count(QStringLiteral("the tunnel ended while the user wanted to be connected")), whileWaiting ? 1 : 0);

    // The network comes back: asked no more, so it never says so, and nothing connects. (A
    // question sent before the stop may still be on its way: it has its time limit first.)
    QTest::qWait(400);
    const int asked = _sim->requestCount(QStringLiteral("/app/config"));
    _sim->clearFaults();
    QTest::qWait(300); // six times the pause between two questions
    QCOMPARE(_sim->requestCount(QStringLiteral("/app/config")), asked);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 1);
    QCOMPARE(node->coreStatus(), CoreStatus::disconnected);
    QCOMPARE(log.count(QStringLiteral("reconnecting to the last location")), 0);
  }

  void connectWithoutMembershipOnlyShowsTheExpiryDialog()
  {
    start();
    newNode();
    UserResp expired = _context->user->userInfo();
    expired.level = 0;
    _context->user->setUserInfo(expired);
    ui().alertAnswers << false;
    _context->node->start();
    QTRY_COMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, Texts::current().expireTitle());
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), 0);
    QVERIFY(_context->node->coreStatus() != CoreStatus::connecting);
  }
};

QTEST_GUILESS_MAIN(TestNodeLogic)
#include "test_node_logic.moc"
