#include <QtTest>
#include <QtWidgets>

#include <csignal>

#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/native_util.h"
#include "data/http_api.h"
#include "root/main_window.h"
#include "root/routes.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "test_support.h"
#include "ui/frame/navigator.h"
#include "ui/kit/ui_host.h"
#include "window_test.h"

using Hostility = ServiceSimulator::Hostility;
Q_DECLARE_METATYPE(ServiceSimulator::Hostility)

// A hostile service: its envelopes decrypt and carry their codes, but every value in them is
// spoilt (wrong kinds, nulls, huge texts, deep nesting). The client keeps running, shows nothing
// the service did not say, and quits with status 0.
class TestHostileService : public WindowTest
{
  Q_OBJECT

  static void hostilities()
  {
    QTest::addColumn<Hostility>("hostility");
    QTest::newRow("wrong kinds") << Hostility::WrongKinds;
    QTest::newRow("nulls") << Hostility::Nulls;
    QTest::newRow("huge strings") << Hostility::HugeStrings;
    QTest::newRow("deep nesting") << Hostility::DeepNesting;
  }

  // Texts on screen that only a spoilt value could have put there: a JSON kind's name, a
  // date at the epoch, a number that is no number.
  static QStringList falseTexts(QWidget *root)
  {
    static const QRegularExpression tell(QStringLiteral("\\bnull\\b|\\bundefined\\b|\\bNaN\\b|1970|\\[object|\\{\\}|\\[\\]"));
    QStringList found;
    for (auto *label : root->findChildren<QLabel *>()) {
      if (label->isVisible() && tell.match(label->text()).hasMatch()) found << label->text().left(80);
    }
    return found;
  }

private Q_SLOTS:
  void init()
  {
    WindowTest::init();
    _sim->clearRequests();
  }

  void cleanup()
  {
    _sim->setHostility(Hostility::None);
    if (_app) {
      if (NodeLogic *node = _app->appState().nodeLogic(); node && _app->appState().core().hasCurrentCore()) node->stop();
      QTRY_VERIFY(!_app->appState().core().hasCurrentCore());
    }
    WindowTest::cleanup();
  }

  void everyPageAndTheConnectHold_data() { hostilities(); }

  // The window through every page and a connect: it keeps running, no request is left
  // waiting, no page shows a spoilt value, and the connect ends in a state of its own.
  void everyPageAndTheConnectHold()
  {
    QFETCH(Hostility, hostility);
    _sim->setHostility(hostility);
    _app = startWindow(QStringLiteral("hostile-machine"));
    QTRY_VERIFY_WITH_TIMEOUT(_sim->requestCount(QStringLiteral("/v1/user/login")) > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(_app->appState().api().pendingRequests(), 0, 15000);

    UiHost *ui = &_app->appState().ui();
    QVERIFY(ui);
    for (const QString &route : Routes::names()) {
      ui->pushRoute(route);
      QTRY_COMPARE(_app->navigator().currentRoute(), route);
      QTest::qWait(100);
      QTRY_COMPARE_WITH_TIMEOUT(_app->appState().api().pendingRequests(), 0, 15000);
      const QStringList shown = falseTexts(_app.get());
      QVERIFY2(shown.isEmpty(), qPrintable(route + QStringLiteral(": ") + shown.join(QStringLiteral(" | "))));
      ui->popRoute();
    }

    NodeLogic *node = _app->appState().nodeLogic();
    node->setSecondMs(30);
    node->start();
    QTRY_VERIFY_WITH_TIMEOUT(node->coreStatus() != CoreStatus::connecting, 15000);
    // A spoilt line configuration cannot connect; a spoilt membership does not pass for one.
    QVERIFY2(node->coreStatus() != CoreStatus::connected, "connected through a spoilt configuration");
    QVERIFY(_app->isVisible());
  }

  void theClientQuitsCleanly_data() { hostilities(); }

  // The client itself, as a user starts it, against the hostile service: it gets through its
  // start, does not keep asking the service in a loop, and ends with status 0 on an interrupt.
  void theClientQuitsCleanly()
  {
    QFETCH(Hostility, hostility);
    _sim->setHostility(hostility);
    QTemporaryDir config;
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), config.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QDir(buildDir()).filePath(QStringLiteral("velka")),
                 {QStringLiteral("--api-base-url"), _sim->baseUrl(), QStringLiteral("--ca-file"), _sim->caPath()});
    QVERIFY(client.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(_sim->requestCount(QStringLiteral("/v2/vpn/group/list")) > 0, 15000);
    QTest::qWait(2000); // the rest of the start, and whatever a spoilt reply sets off
    QCOMPARE(client.state(), QProcess::Running);
    // A spoilt session is asked for again, not in a loop.
    QVERIFY2(_sim->requestCount(QStringLiteral("/v1/user/login")) < 10,
             qPrintable(QStringLiteral("%1 logins").arg(_sim->requestCount(QStringLiteral("/v1/user/login")))));

    ::kill(pid_t(client.processId()), SIGINT);
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 15000);
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
  }
};

QTEST_MAIN(TestHostileService)
#include "test_hostile_service.moc"
