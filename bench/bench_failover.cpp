// How long a full base-URL check takes when no address answers, beside the bound its batches,
// probe limits and pause set: eight addresses (the one in use and seven others), every one
// refusing its connection, then every one taking it and never answering (so each probe runs to
// its 2-second limit). The one in use is probed alone, then the other seven in batches of 3, 3
// and 1, then after 500 ms all eight in batches of 3, 3 and 2: at most 2 + 3 x 2 + 0.5 + 3 x 2 =
// 14.5 s when every probe times out, and about the pause when every one is refused at once.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>

#include <qcoro/qcorofuture.h>

#include "common/detached_task.h"
#include "control/base_url_check.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcBench, "velka.bench", QtInfoMsg)

namespace {

// Takes connections and never speaks.
class Silent : public QTcpServer
{
public:
  Silent()
  {
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = nextPendingConnection())
        socket->setParent(this);
    });
  }
};

// A loopback port nothing listens on: connections to it are refused at once.
quint16 refusingPort()
{
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort(); // closed when probe goes
}

QCoro::Task<double> fullCheck(const QStringList &addresses)
{
  Profile::data().service.baseApiUrl = addresses.first();
  Profile::data().service.baseApiUrlList = addresses.mid(1);
  Profile::data().service.backupDomain.clear();
  BaseUrlCheck check(Profile::holder().service(), {}, BaseUrlCheck::Timing{});
  check.startLoading();
  QElapsedTimer clock;
  clock.start();
  co_await check.checkDomain(true); // joins the check that startLoading began
  co_return double(clock.elapsed()) / 1000.0;
}

QCoro::Task<> run()
{
  co_await Profile::init();
  QStringList refusing, silentOnes;
  std::vector<std::unique_ptr<Silent>> servers;
  for (int i = 0; i < 8; ++i) {
    refusing << QStringLiteral("https://127.0.0.1:%1").arg(refusingPort());
    servers.push_back(std::make_unique<Silent>());
    silentOnes << QStringLiteral("https://127.0.0.1:%1").arg(servers.back()->serverPort());
  }
  const double refused = co_await fullCheck(refusing);
  std::printf("%-44s %6.2f s   bound (the pause, probes refused at once) %6.2f s   ratio %.2fx\n", "failover, every address refusing",
              refused, 0.5, refused / 0.5);
  const double timedOut = co_await fullCheck(silentOnes);
  std::printf("%-44s %6.2f s   bound (batches x 2-s probe limit + pause) %6.2f s   ratio %.2fx\n", "failover, every address timing out",
              timedOut, 14.5, timedOut / 14.5);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  QLoggingCategory::setFilterRules(QStringLiteral("velka.*.info=false\nvelka.*.warning=false"));
  QTimer::singleShot(0, &app, [] {
    runDetached(lcBench, "the failover measurement", []() -> QCoro::Task<> {
      co_await run();
      QCoreApplication::exit(0);
    }());
  });
  return app.exec();
}
